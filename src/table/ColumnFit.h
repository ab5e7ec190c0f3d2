#pragma once
// How wide the interface columns are: while "Auto fit" is on, the shown ones
// share the grid's width equally; the show/hide menu hides single columns
// (width 0) and shows them again.

#include "table/TrafficTable.h"

#include <string>
#include <vector>

// Gives every shown interface column (width > 0) the same share of the width
// left beside the time column, truncated toward zero. A share of 0 or less is
// stored as it is and so hides those columns. Does nothing when autoFit is
// off or there are no interface columns.
void fitColumns(GridModel &grid, bool autoFit, int gridWidth, int scrollArrowWidth);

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
