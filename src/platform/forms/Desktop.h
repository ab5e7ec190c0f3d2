#pragma once
// What the desktop of each system makes of the program's window, one file
// per system (windows/, unix/ for X11 and Wayland; CMake picks one), so that
// the window's own code asks and does not test the system.

#include <Qt>

#include <functional>

class QWidget;

// The main window's flags: a sizable window with only a close button. On
// Windows it is a tool window, drawn with its thin caption; X11 and Wayland
// desktops leave a tool window (a utility, transient for the program's group
// leader) out of their taskbars and switchers, so there an ordinary window
// with the same hints takes its place.
Qt::WindowFlags mainWindowFlags();

// What the desktop adds to the main window once its flags are set. On
// Windows: TaskbarButton, which gives the tool window the taskbar button and
// the place in Alt+Tab that Windows leaves out for tool windows, and a call
// of regionalSettingsChanged whenever Windows announces changed regional
// settings. Elsewhere nothing (the locale is read at start-up).
void addDesktopParts(QWidget &window, std::function<void()> regionalSettingsChanged);

// Whether the windowing system is found through environment variables
// (DISPLAY, WAYLAND_DISPLAY), so that with none set there is nowhere to show
// a window.
bool needsDisplayVariable();
