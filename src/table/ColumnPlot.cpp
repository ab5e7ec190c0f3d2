/*
 * Splits a column's data rows into contiguous spans, whose extremes the table works out.
 */
#include "table/ColumnPlot.h"

#include <algorithm>

std::vector<PlotSpan> plotSpans(const TrafficTable &table, int col, int width)
{
    const int rows = table.rowCount() - 1;
    if (rows <= 0 || width <= 0)
        return {};
    table.totals(col); // fails outside the interface columns
    // No more spans than rows, so none is empty.
    const int spans = std::min(rows, width);
    std::vector<PlotSpan> out(static_cast<std::size_t>(spans));
    for (int p = 0; p < spans; ++p) {
        // 10 rows in 4 spans start at 0, 2, 5 and 7; the product may exceed an int.
        const auto first = static_cast<int>(static_cast<std::int64_t>(p) * rows / spans);
        const auto end = static_cast<int>(static_cast<std::int64_t>(p + 1) * rows / spans);
        // Shifted by one past the header, row 0.
        out[static_cast<std::size_t>(p)] = table.rateRange(col, first + 1, end + 1);
    }
    return out;
}

ColumnFigures columnFigures(const TrafficTable &table, int col)
{
    return table.figures(col);
}
