#pragma once
// How wide the interface columns are: while "Auto fit" is on, the shown ones
// share the grid's width equally (the show/hide menu, window/ShowHideMenu.h,
// hides single columns and shows them again).

#include "table/TrafficTable.h"

// Gives every shown interface column (width > 0) the same share of the width
// left beside the time column, truncated toward zero. A share of 0 or less is
// stored as it is and so hides those columns. Does nothing when autoFit is
// off or there are no interface columns.
void fitColumns(GridModel &grid, bool autoFit, int gridWidth, int scrollArrowWidth);
