#include "platform/forms/Desktop.h"

#include <QWidget>

Qt::WindowFlags mainWindowFlags()
{
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

void addDesktopParts(QWidget &, std::function<void()>) {}

bool needsDisplayVariable()
{
    // X11 and Wayland; macOS shows its windows without one.
#ifdef Q_OS_DARWIN
    return false;
#else
    return true;
#endif
}
