// Linked into the window tests of the Windows build: Wine passes no QT_*
// variable of the Linux side to a Windows program, so the offscreen platform
// that CTest's environment asks for is set here, before main makes the
// application, unless the Windows environment names another.

#include "Offscreen.h"

namespace {

const bool offscreenByDefault = [] {
    useOffscreenUnlessNamed();
    return true;
}();

} // namespace
