// Linked into the window tests of the Windows build: Wine passes no QT_*
// variable of the Linux side to a Windows program, so the offscreen platform
// that CTest's environment asks for is set here, before main makes the
// application, unless the Windows environment names another.

#include <QByteArray>
#include <QtGlobal>

namespace {

const bool offscreenByDefault = [] {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    return true;
}();

} // namespace
