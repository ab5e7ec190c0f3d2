#pragma once
// The Show/hide menu: one checkable item per interface column, captioned by
// its header and checked while the column is shown, filled anew each time it
// opens. It opens at the pointer (the Show/hide caption's click) or from the
// keyboard below the grid's selected row. Choosing an item (a click, Enter or
// Space) calls the window's handler, which toggles the column here and fits
// the columns.

#include <QPoint>

#include <functional>
#include <string>
#include <vector>

class GridModel;
class QMenu;
class StringGrid;
class TrafficTable;

struct ShowHideItem {
    std::string caption; // the column's header
    bool checked;        // the column is shown
    int tag;             // the grid column it stands for
};

// One item per interface column, in order.
std::vector<ShowHideItem> showHideItems(const TrafficTable &table);

constexpr int ShownAgainWidth = 40;

// What choosing an item does to its column: a checked one is hidden, an
// unchecked one shown at ShownAgainWidth. Fails with "Grid index out of range"
// when the column no longer exists.
void toggleColumn(GridModel &grid, int tag, bool checked);

class ShowHideMenu {
public:
    // An item's tag and whether it was checked when the menu was filled; run
    // through the application's guard, so a failure ends in its error box.
    using ItemClick = std::function<void(int tag, bool checked)>;

    // The menu is the window's; the grid shows the table.
    ShowHideMenu(QMenu &menu, const StringGrid &grid, TrafficTable &table, ItemClick onItem);

    // Opens 5 pixels below the pointer at `pointer`.
    void popupBelowPointer(QPoint pointer);
    // Opens below the grid's selected row (at the grid's top when the row is
    // scrolled away) with its first item active, so that a screen reader says
    // where the menu starts.
    void popupBelowSelectedRow();
    // toggleColumn on the window's table.
    void toggle(int tag, bool checked);
    // The window's menu, which this fills.
    QMenu &menu() const { return m_menu; }

private:
    void fill();

    QMenu &m_menu;
    const StringGrid &m_grid;
    TrafficTable &m_table;
    ItemClick m_onItem;
};
