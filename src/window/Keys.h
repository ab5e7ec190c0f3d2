#pragma once
// The window's keys, beside the mouse:
//   F1                      the about box (as a double click on the grid)
//   Ctrl+L                  clears the grid (as "Clear grid")
// and the grid's, wherever the focus is in the window but the interval edit
// (a click on the grid leaves the focus on "Auto scroll"):
//   Menu or Shift+F10       the Show/hide menu, once, below the selected row
//   Ctrl+C (Copy)           the header line and the selected row, as
//                           tab-separated text
//   Ctrl+Shift+C            the header line and every row
//   F2                      the tip of the first shown interface column, then
//                           of the next one; after the last, the time
//                           column's (the host's UDP), then the first again
//   Escape                  closes the tip
// On the focused grid itself, the arrows, Page Up, Page Down, Home and End move
// its current cell (platform/stringgrid/StringGrid.h).

#include <functional>

class HeaderTips;
class QLineEdit;
class QWidget;
class ShowHideMenu;
class TrafficTable;

// What the keys act on.
struct KeyTargets {
    QWidget &window;           // the keys work wherever the focus is in it
    QLineEdit &interval;       // keeps its own keys
    const TrafficTable &table; // what the copy keys copy
    ShowHideMenu &showHide;
    HeaderTips &tips;
    std::function<void()> about; // F1
    std::function<void()> clear; // Ctrl+L
};

void addKeys(const KeyTargets &targets);
