#include "table/ColumnFit.h"

void fitColumns(GridModel &grid, bool autoFit, int gridWidth, int scrollArrowWidth)
{
    const int cols = grid.colCount();
    int shown = 0;
    for (int c = 0; c < cols; ++c)
        shown += grid.colWidth(c) > 0;
    if (cols <= 1 || !autoFit)
        return;
    // Column 0 is always shown, so shown - 1 >= 1 whenever a column below needs it.
    for (int c = 1; c < cols; ++c)
        if (grid.colWidth(c) > 0)
            grid.setColWidth(c, (gridWidth - grid.colWidth(0) - scrollArrowWidth - 1) / (shown - 1));
}

std::vector<ShowHideItem> showHideItems(const TrafficTable &table)
{
    std::vector<ShowHideItem> items;
    items.reserve(static_cast<std::size_t>(table.colCount() - 1));
    for (int c = 1; c < table.colCount(); ++c)
        items.push_back({table.cell(c, 0), table.colWidth(c) > 0, c});
    return items;
}

void toggleColumn(GridModel &grid, int tag, bool checked)
{
    grid.setColWidth(tag, checked ? 0 : ShownAgainWidth);
}
