#include "table/ColumnPlot.h"

#include "sampling/PacketRate.h"

#include <algorithm>

namespace {

void rowRates(const TrafficTable &table, int col, int row, std::uint64_t &in, std::uint64_t &out)
{
    if (!table.rates(col, row, in, out))
        in = out = 0;
}

} // namespace

std::vector<PlotSpan> plotSpans(const TrafficTable &table, int col, int width)
{
    const int rows = table.rowCount() - 1;
    if (rows <= 0 || width <= 0)
        return {};
    const int spans = std::min(rows, width);
    std::vector<PlotSpan> out(static_cast<std::size_t>(spans));
    for (int p = 0; p < spans; ++p) {
        const auto first = static_cast<int>(static_cast<std::int64_t>(p) * rows / spans);
        const auto end = static_cast<int>(static_cast<std::int64_t>(p + 1) * rows / spans);
        PlotSpan &span = out[static_cast<std::size_t>(p)];
        for (int r = first; r < end; ++r) {
            std::uint64_t in = 0, outRate = 0;
            rowRates(table, col, r + 1, in, outRate);
            if (r == first) {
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

ColumnFigures columnFigures(const TrafficTable &table, int col)
{
    ColumnFigures f;
    for (int row = 1; row < table.rowCount(); ++row) {
        std::uint32_t inDelta = 0, outDelta = 0;
        if (!table.deltas(col, row, inDelta, outDelta))
            continue;
        const std::uint64_t interval = table.intervalMs(row);
        ++f.rows;
        f.peakIn = std::max(f.peakIn, rateOfDelta(inDelta, interval));
        f.peakOut = std::max(f.peakOut, rateOfDelta(outDelta, interval));
        f.totalIn += inDelta;
        f.totalOut += outDelta;
        f.spanMs += interval;
    }
    return f;
}
