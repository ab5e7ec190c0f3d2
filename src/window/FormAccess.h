#pragma once
// What the window offers beside the mouse: its controls to assistive tools
// (the grid as a table whose description lists the window's keys, the two
// clickable captions as push buttons with their keys, the interval edit's
// name, the Show/hide menu's items as check boxes, the hidden renderer's
// name), its keys (window/Keys.h), the clipboard, the
// headers' tips, and an interval caret that rests after ten seconds without
// input. Everything here is added to a finished window; the layout, the tab
// order and the handlers stay as they are.

#include <functional>

class QLineEdit;
class QWidget;
class ShowHideMenu;
class StringGrid;
class TLabel;
class TrafficTable;
class UdpTotals;

// The parts of the window that the additions use.
struct FormParts {
    QWidget &window;
    StringGrid &grid;
    const TrafficTable &table; // the grid's
    const UdpTotals &udp;      // the host's UDP since the rows began
    TLabel &clearCaption;      // "Clear grid"
    TLabel &showHideCaption;   // "Show/hide"
    QLineEdit &interval;
    QWidget &renderer; // the cells' renderer, a tab stop out of sight
    ShowHideMenu &showHide;
    std::function<void()> about; // as a double click on the grid
    std::function<void()> clear; // as "Clear grid"
};

void addFormAccess(const FormParts &parts);
