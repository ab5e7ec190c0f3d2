#include "app/DisplayCheck.h"

#include "platform/forms/Desktop.h"
#include "platform/runtime/StandardError.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct HeldMessage {
    QtMsgType type;
    std::string file, function, category;
    int line;
    QString text;
};

// A message handler is a plain function, so what it needs lives here, only
// between a DisplayCheck's construction and its done().
struct Holding {
    std::mutex mutex;
    std::string program;
    QtMessageHandler previous = nullptr;
    std::vector<HeldMessage> messages;
    // Libraries below Qt (the Wayland client's) write to descriptor 2
    // themselves.
    HeldStandardError standardError;
};
Holding g_holding;

std::string variable(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

bool platformArgument(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    }
    return false;
}

// "DISPLAY=:9999", "WAYLAND_DISPLAY=wayland-0, QT_QPA_PLATFORM=wayland", ...
std::string displaySettings()
{
    std::string settings;
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (std::getenv(name) == nullptr)
            continue;
        settings += settings.empty() ? "" : ", ";
        settings += name;
        settings += '=' + variable(name);
    }
    return settings.empty() ? "-platform" : settings;
}

[[noreturn]] void failStart(const std::string &line)
{
    g_holding.standardError.release(false);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    // The application object is half made; nothing of it is to be torn down.
    std::_Exit(1);
}

// Restores the handler that was there before and passes the messages to it,
// as Qt would have. A fatal one among them ends the program there.
void release(std::unique_lock<std::mutex> &lock)
{
    qInstallMessageHandler(g_holding.previous);
    g_holding.standardError.release(true);
    std::vector<HeldMessage> messages;
    messages.swap(g_holding.messages);
    lock.unlock();
    for (const HeldMessage &m : messages) {
        const QMessageLogContext held(m.file.c_str(), m.line, m.function.c_str(), m.category.c_str());
        qt_message_output(m.type, held, m.text);
    }
}

void holdMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    std::unique_lock lock(g_holding.mutex);
    // Qt's last word when no platform plugin could start: the display named
    // by the environment cannot be opened.
    if (type == QtFatalMsg && text.contains(QLatin1String("platform plugin")))
        failStart(g_holding.program + ": cannot open the display (" + displaySettings() + ")");
    g_holding.messages.push_back(HeldMessage{type, context.file ? context.file : "",
                                             context.function ? context.function : "",
                                             context.category ? context.category : "", context.line, text});
    // Any other fatal error: everything held is said, and Qt aborts.
    if (type == QtFatalMsg)
        release(lock);
}

} // namespace

DisplayCheck::DisplayCheck(const char *program, int argc, char **argv)
{
    if (needsDisplayVariable() && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
        !std::getenv("QT_QPA_PLATFORM") && !platformArgument(argc, argv))
        failStart(std::string(program) +
                  ": no display found (DISPLAY and WAYLAND_DISPLAY are unset); "
                  "to try it without a desktop: xvfb-run -a " +
                  program);
    std::lock_guard lock(g_holding.mutex);
    g_holding.program = program;
    g_holding.messages.clear();
    g_holding.previous = qInstallMessageHandler(holdMessage);
    g_holding.standardError.hold();
    m_holding = true;
}

DisplayCheck::~DisplayCheck()
{
    done();
}

void DisplayCheck::done()
{
    if (!m_holding)
        return;
    m_holding = false;
    std::unique_lock lock(g_holding.mutex);
    release(lock);
}
