#pragma once
// One interface column's history, for the header's plot: the rows squeezed
// into a plot's pixel columns, and the figures under it. Computed when asked,
// with no memory that grows with the rows beyond one entry per pixel column.

#include "table/TrafficTable.h"

#include <cstdint>
#include <vector>

// The rows one pixel column covers: their highest and lowest rates.
struct PlotSpan {
    std::uint64_t inMax = 0, inMin = 0;
    std::uint64_t outMax = 0, outMin = 0;
    bool operator==(const PlotSpan &o) const
    {
        return inMax == o.inMax && inMin == o.inMin && outMax == o.outMax && outMin == o.outMin;
    }
};

// The data rows of column col (1 ..), oldest first, in at most `width`
// spans: one per row when there are no more rows than that, otherwise pixel
// column p covers rows [p * n / width, (p + 1) * n / width) of the n rows.
// Rows whose rates were never written count as 0.
std::vector<PlotSpan> plotSpans(const TrafficTable &table, int col, int width);

struct ColumnFigures {
    int rows = 0;
    std::uint64_t peakIn = 0, peakOut = 0;
    // Packets: the sum of the rows' counter deltas, the packets counted.
    std::uint64_t totalIn = 0, totalOut = 0;
    // The sum of the rows' intervals, the time they were counted over.
    std::uint64_t spanMs = 0;
    // Packets per second over the span (total / span).
    double averageIn() const { return spanMs ? static_cast<double>(totalIn) * 1000.0 / spanMs : 0.0; }
    double averageOut() const { return spanMs ? static_cast<double>(totalOut) * 1000.0 / spanMs : 0.0; }
};

ColumnFigures columnFigures(const TrafficTable &table, int col);
