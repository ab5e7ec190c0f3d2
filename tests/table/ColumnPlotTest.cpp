// One column's history squeezed into pixel columns, and its figures.

#include "table/ColumnPlot.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A table of one interface whose rows have the given in rates (out = in / 2),
// each over one second.
void fill(TrafficTable &table, const std::vector<std::uint32_t> &in)
{
    table.setColCount(2);
    table.setRowCount(static_cast<int>(in.size()) + 1);
    for (std::size_t i = 0; i < in.size(); ++i)
        table.setRates(1, static_cast<int>(i) + 1, in[i], in[i] / 2, 1000);
}

PlotSpan flat(std::uint64_t in)
{
    return {in, in, in / 2, in / 2};
}

struct SpanCase {
    const char *name;
    std::vector<std::uint32_t> rows;
    int width;
    std::vector<PlotSpan> expected;
};

TEST(PlotSpans, Table)
{
    std::vector<std::uint32_t> burst(1000, 10);
    burst[537] = 1000000;
    std::vector<PlotSpan> burstSpans(10, PlotSpan{10, 10, 5, 5});
    burstSpans[5] = {1000000, 10, 500000, 5};
    const SpanCase cases[] = {
        {"no rows", {}, 8, {}},
        {"a single row", {7}, 8, {flat(7)}},
        {"fewer rows than pixels: one span per row", {4, 8, 6}, 8, {flat(4), flat(8), flat(6)}},
        {"exactly as many", {1, 2, 3, 4}, 4, {flat(1), flat(2), flat(3), flat(4)}},
        {"two rows a pixel: highest and lowest", {4, 8, 6, 2}, 2, {{8, 4, 4, 2}, {6, 2, 3, 1}}},
        {"uneven: 5 rows in 2 pixels", {1, 2, 3, 4, 5}, 2, {{2, 1, 1, 0}, {5, 3, 2, 1}}},
        {"all zero", std::vector<std::uint32_t>(300, 0), 3, std::vector<PlotSpan>(3, flat(0))},
        {"many more rows, one burst kept", burst, 10, burstSpans},
    };
    for (const SpanCase &c : cases) {
        TrafficTable table;
        fill(table, c.rows);
        EXPECT_EQ(plotSpans(table, 1, c.width), c.expected) << c.name;
    }
}

TEST(PlotSpans, ARowNeverWrittenIsZero)
{
    TrafficTable table;
    fill(table, {5, 5});
    table.setRowCount(4);
    EXPECT_EQ(plotSpans(table, 1, 2), (std::vector<PlotSpan>{flat(5), {5, 0, 2, 0}}));
}

TEST(ColumnFigures, OverRowsOfDifferentIntervals)
{
    TrafficTable table;
    table.setColCount(2);
    table.setRowCount(5);
    table.setRates(1, 1, 50, 0, 100);          // 500/s over 0.1 s: 50 packets
    table.setRates(1, 2, 250, 1, 250);         // 1000/s over 0.25 s: 250
    table.setRates(1, 3, 30000, 7, 10000);     // 3/s over 10 s: 30
    table.setRates(1, 4, 0xFFFFFFFFu, 3, 100); // above 2^32 a second
    const ColumnFigures f = columnFigures(table, 1);
    EXPECT_EQ(f.rows, 4);
    EXPECT_EQ(f.spanMs, 100u + 250 + 10000 + 100);
    const std::uint64_t burst = 0xFFFFFFFFull * 1000 / 100; // 42,949,672,950 a second
    EXPECT_EQ(f.peakIn, burst);
    EXPECT_EQ(f.totalIn, 50u + 250 + 30000 + burst * 100 / 1000);
    // Out: 0/s, 4/s, 0.7/s -> 0 (whole packets per second), 30/s; the total
    // is every packet counted, also those of rates below one a second.
    EXPECT_EQ(f.peakOut, 30u);
    EXPECT_EQ(f.totalOut, 0u + 1 + 7 + 3);
    EXPECT_DOUBLE_EQ(f.averageIn(), static_cast<double>(f.totalIn) * 1000.0 / 10450.0);
}

TEST(ColumnFigures, EmptyOrCleared)
{
    TrafficTable table;
    table.setColCount(2);
    EXPECT_EQ(columnFigures(table, 1).rows, 0);
    EXPECT_EQ(columnFigures(table, 1).averageIn(), 0.0);
    fill(table, {3, 4});
    table.setRowCount(0);
    EXPECT_EQ(columnFigures(table, 1).rows, 0);
    EXPECT_TRUE(plotSpans(table, 1, 10).empty());
}

} // namespace
