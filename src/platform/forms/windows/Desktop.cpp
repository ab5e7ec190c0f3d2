/*
 * Makes the main window a Qt tool window and attaches two helpers, for the taskbar button and for
 * regional settings, which the window owns and deletes.
 */
#include "platform/forms/Desktop.h"

#include "platform/forms/windows/RegionalSettingsFilter.h"
#include "platform/forms/windows/TaskbarButton.h"

#include <QWidget>

Qt::WindowFlags mainWindowFlags()
{
    return Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

void addDesktopParts(QWidget &window, std::function<void()> regionalSettingsChanged)
{
    new TaskbarButton(&window);
    new RegionalSettingsFilter(&window, std::move(regionalSettingsChanged));
}

bool needsDisplayVariable()
{
    return false;
}
