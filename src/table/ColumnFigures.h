#pragma once
// What the header tip shows of an interface column's rows: the highest and
// lowest rates of a span of them, and the figures of them all.

#include <cstdint>

// The rows one pixel column of the plot covers: their highest and lowest
// rates (a row whose rates were never written counts as 0).
struct PlotSpan {
    std::uint64_t inMax = 0, inMin = 0;
    std::uint64_t outMax = 0, outMin = 0;
    bool operator==(const PlotSpan &o) const
    {
        return inMax == o.inMax && inMin == o.inMin && outMax == o.outMax && outMin == o.outMin;
    }
};

// Over the rows whose rates were written.
struct ColumnFigures {
    int rows = 0;
    std::uint64_t peakIn = 0, peakOut = 0;
    // Packets: the sum over the rows of rate x interval / 1000.
    std::uint64_t totalIn = 0, totalOut = 0;
    // The sum of the rows' intervals.
    std::uint64_t spanMs = 0;
    // Packets per second over the span (total / span).
    double averageIn() const { return spanMs ? static_cast<double>(totalIn) * 1000.0 / spanMs : 0.0; }
    double averageOut() const { return spanMs ? static_cast<double>(totalOut) * 1000.0 / spanMs : 0.0; }
    bool operator==(const ColumnFigures &) const = default;
};
