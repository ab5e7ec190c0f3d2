/*
 * Walks the table's rows through rates() to build the plot's minimum and maximum bands and a
 * column's peaks, totals and time span. Both functions start at row 1. They differ on a cell
 * without rates: the plot counts it as zero, while the figures leave out the row and its interval.
 */
#pragma once
// The header tip's plot and figures computed the straightforward way, every
// row read once: what the table's summaries must give.

#include "table/TrafficTable.h"

#include <algorithm>
#include <vector>

namespace reference {

inline std::vector<PlotSpan> plotSpans(const TrafficTable &table, int col, int width)
{
    const int rows = table.rowCount() - 1;
    if (rows <= 0 || width <= 0)
        return {};
    const int spans = std::min(rows, width);
    std::vector<PlotSpan> out(static_cast<std::size_t>(spans));
    for (int p = 0; p < spans; ++p) {
        // Spans share the rows as evenly as whole numbers allow: 10 rows in 4 spans give 0-2, 2-5,
        // 5-7 and 7-10, ends excluded. With spans at most rows, none is empty. The product is
        // 64-bit so it cannot overflow int.
        const auto first = static_cast<int>(static_cast<std::int64_t>(p) * rows / spans);
        const auto end = static_cast<int>(static_cast<std::int64_t>(p + 1) * rows / spans);
        PlotSpan &span = out[static_cast<std::size_t>(p)];
        for (int r = first; r < end; ++r) {
            const auto [in, outRate] = table.rates(col, r + 1).value_or(CellRates{0, 0});
            if (r == first) {
                // The first row seeds all four values; otherwise the minimums would start from
                // zero and stay there.
                span = {in, in, outRate, outRate};
                continue;
            }
            span.inMax = std::max(span.inMax, in);
            span.inMin = std::min(span.inMin, in);
            span.outMax = std::max(span.outMax, outRate);
            span.outMin = std::min(span.outMin, outRate);
        }
    }
    return out;
}

inline ColumnFigures columnFigures(const TrafficTable &table, int col)
{
    ColumnFigures f;
    unsigned __int128 inSum = 0, outSum = 0; // rate x interval: beyond 64 bits over many rows
    for (int row = 1; row < table.rowCount(); ++row) {
        const std::optional<CellRates> rates = table.rates(col, row);
        if (!rates)
            continue;
        const auto [in, out] = *rates;
        const std::uint32_t interval = table.intervalMs(row);
        ++f.rows;
        f.peakIn = std::max(f.peakIn, in);
        f.peakOut = std::max(f.peakOut, out);
        inSum += static_cast<unsigned __int128>(in) * interval;
        outSum += static_cast<unsigned __int128>(out) * interval;
        f.spanMs += interval;
    }
    // Dividing once after summing keeps fractions: two rows of rate 1 over 500 ms total 1, not 0.
    f.totalIn = static_cast<std::uint64_t>(inSum / 1000);
    f.totalOut = static_cast<std::uint64_t>(outSum / 1000);
    return f;
}

} // namespace reference
