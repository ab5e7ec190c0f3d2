#include "table/ColumnFit.h"

void fitColumns(GridModel &grid, bool autoFit, int gridWidth, int scrollArrowWidth)
{
    if (grid.colCount() <= 1 || !autoFit)
        return;
    // A share of 0 or less hides a column and so changes the shown ones: the
    // columns to size are taken before.
    const std::vector<int> shown = grid.shownColumns();
    const int shownCount = static_cast<int>(shown.size());
    // Column 0 is always shown, so shownCount - 1 >= 1 whenever a column below needs it.
    for (const int c : shown)
        if (c > 0)
            grid.setColWidth(c, (gridWidth - grid.colWidth(0) - scrollArrowWidth - 1) / (shownCount - 1));
}
