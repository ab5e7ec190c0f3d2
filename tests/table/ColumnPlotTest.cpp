// One column's history squeezed into pixel columns, and its figures.

#include "table/ColumnPlot.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A table of one interface whose rows have the given in rates (out = in / 2),
// each over one second.
void fill(TrafficTable &table, const std::vector<std::uint32_t> &in)
{
    // Row 0 holds no rates, so n values need n + 1 rows and in[i] goes to row i + 1. Over 1000 ms
    // a row's rate equals its delta.
    table.setColCount(2);
    table.setRowCount(static_cast<int>(in.size()) + 1);
    for (std::size_t i = 0; i < in.size(); ++i)
        table.setRates(1, static_cast<int>(i) + 1, in[i], in[i] / 2, 1000);
}

// A span whose highest and lowest are the same, as one row or equal rows give. The order is in
// highest, in lowest, out highest, out lowest, and out is halved without its fraction: flat(7) is
// 7, 7, 3, 3.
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
    // 1000 rows in 10 pixels are 100 a pixel, so the burst at index 537 belongs to pixel 5 alone,
    // whose lowest stays 10.
    std::vector<std::uint32_t> burst(1000, 10);
    burst[537] = 1000000;
    std::vector<PlotSpan> burstSpans(10, PlotSpan{10, 10, 5, 5});
    burstSpans[5] = {1000000, 10, 500000, 5};
    // In the uneven case pixel 0 takes the rows 1 and 2, and pixel 1 the rows 3, 4 and 5. Their
    // out rates are 0 and 1, then 1, 2 and 2.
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
    // A third row without rates. Of three rows in two pixels the first pixel gets one and the
    // second two, so the empty row pulls the second's lowest down to 0.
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
    // Out: 0/s, 4/s, 0.7/s -> 0 (whole packets per second), 30/s.
    EXPECT_EQ(f.peakOut, 30u);
    // The rates are rounded down before they are weighted, so the 7 packets of the third row add
    // nothing: (1000 + 3000) / 1000 gives 4, not the 11 written.
    EXPECT_EQ(f.totalOut, (0u * 100 + 4u * 250 + 0u * 10000 + 30u * 100) / 1000);
    EXPECT_DOUBLE_EQ(f.averageIn(), static_cast<double>(f.totalIn) * 1000.0 / 10450.0);
}

TEST(ColumnFigures, EmptyOrCleared)
{
    TrafficTable table;
    table.setColCount(2);
    EXPECT_EQ(columnFigures(table, 1).rows, 0);
    // Without rows there is no time to divide by, and the average is 0 rather than NaN.
    EXPECT_EQ(columnFigures(table, 1).averageIn(), 0.0);
    fill(table, {3, 4});
    table.setRowCount(0);
    EXPECT_EQ(columnFigures(table, 1).rows, 0);
    EXPECT_TRUE(plotSpans(table, 1, 10).empty());
}

} // namespace

// ------------------------------------------------ summaries against the scan

#include "support/PlotReference.h"

#include <functional>
#include <random>

namespace {

std::ostream &operator<<(std::ostream &os, const PlotSpan &s)
{
    return os << "in " << s.inMin << ".." << s.inMax << ", out " << s.outMin << ".." << s.outMax;
}

// Rows appended as the tick appends them, with random rates.
struct Rows {
    // Held by reference: the cases also change the table directly, and append goes on from its
    // current row count.
    TrafficTable &table;
    std::mt19937 rng;
    int bits = 32;        // of a delta: 32 for any value, fewer for small ones
    bool steady = false;  // one interval for every row
    double unwritten = 0; // the share of rows whose rates are never written
    bool drift = false;   // a level of its own for each 512 rows, under the delta

    // With bits at 3 the mask is 7; at 0 it is 0, and without drift each delta is zero. 32 is kept
    // apart because shifting a 32-bit value by 32 is undefined. The drift level stays below 2^20:
    // 0 for rows under 512, 648055 for rows 512 to 1023. A sum past 2^32 wraps.
    std::uint32_t delta(int row)
    {
        const auto v = static_cast<std::uint32_t>(rng());
        const std::uint32_t level = drift ? (static_cast<std::uint32_t>(row / 512) * 2654435761u) >> 12 : 0;
        return level + (bits >= 32 ? v : v & ((1u << bits) - 1));
    }
    void append(int n)
    {
        for (int i = 0; i < n; ++i) {
            table.setRowCount(table.rowCount() + 1);
            const int row = table.rowCount() - 1;
            table.setTime(row, row % 86400);
            if (std::bernoulli_distribution(unwritten)(rng))
                continue;
            const std::uint32_t interval = steady ? 100 : 1 + static_cast<std::uint32_t>(rng() % 12000);
            // The order in which the two delta calls run is left to the compiler, so a seed need
            // not give the same table everywhere; the reference reads the same table, so the
            // comparison holds.
            for (int col = 1; col < table.colCount(); ++col)
                table.setRates(col, row, delta(row), delta(row), interval);
        }
    }
};

// Compares the figures and spans of every interface column with those of the reference functions,
// which get the same table, so no case has to state expected numbers.
void expectAsTheScan(const TrafficTable &table, const std::string &what)
{
    const int rows = table.rowCount() - 1;
    for (int col = 1; col < table.colCount(); ++col) {
        const ColumnFigures f = columnFigures(table, col), expected = reference::columnFigures(table, col);
        EXPECT_TRUE(f == expected) << what << ", column " << col << ": rows " << f.rows << " / "
                                   << expected.rows << ", peak in " << f.peakIn << " / " << expected.peakIn
                                   << ", total in " << f.totalIn << " / " << expected.totalIn;
        constexpr int Block = TrafficTable::RowsPerBlock;
        // And pixels of whole blocks, pairs of blocks and summaries' groups
        // where the rows divide so.
        for (const int width :
             {1, 3, 320, rows - 1, rows, rows + 1, rows / Block, rows / (2 * Block), rows / 512, rows / 32}) {
            // Small tables make some of these 0 or negative: without rows, rows - 1 is -1.
            if (width <= 0)
                continue;
            const std::vector<PlotSpan> spans = plotSpans(table, col, width);
            const std::vector<PlotSpan> scanned = reference::plotSpans(table, col, width);
            // Fatal, because the loop below indexes both vectors. It ends only this function, so
            // the test's loop asks for fatal failures itself.
            ASSERT_EQ(spans.size(), scanned.size()) << what << ", width " << width;
            for (std::size_t p = 0; p < spans.size(); ++p)
                ASSERT_EQ(spans[p], scanned[p])
                    << what << ", column " << col << ", width " << width << ", span " << p;
        }
    }
}

// Each build brings a fresh table into a state, in several cases checking on the way, and the loop
// at the end checks what it leaves. Several builds end by appending more rows, so that a change is
// followed by further filling.
TEST(PlotSummaries, GiveWhatTheScanGives)
{
    constexpr int Block = TrafficTable::RowsPerBlock;
    const struct {
        const char *name;
        std::function<void(TrafficTable &, Rows &)> build;
    } cases[] = {
        {"319, 320 and 321 rows",
         [](TrafficTable &t, Rows &r) {
             // 320 is one of the widths tried: these are one row fewer than pixels, as many, and
             // one more.
             r.append(319);
             expectAsTheScan(t, "319 rows");
             r.append(1);
             expectAsTheScan(t, "320 rows");
             r.append(1);
         }},
        {"blocks filled, any deltas and intervals",
         [](TrafficTable &, Rows &r) { r.append(3 * Block + 17); }},
        {"one more row than a block", [](TrafficTable &, Rows &r) { r.append(Block + 1); }},
        {"small deltas at one interval",
         [](TrafficTable &, Rows &r) {
             r.bits = 3;
             r.steady = true;
             r.append(2 * Block + 600);
         }},
        {"all zero",
         [](TrafficTable &, Rows &r) {
             r.bits = 0;
             r.steady = true;
             r.append(2 * Block + 1);
         }},
        {"rows never written",
         [](TrafficTable &, Rows &r) {
             r.unwritten = 0.3;
             r.append(2 * Block + 99);
         }},
        {"rows never written, then the rest",
         [](TrafficTable &t, Rows &r) {
             // Leaves Block + 9 rows without rates; append goes on after them and does not fill
             // them in.
             t.setRowCount(Block + 10); // grown at once, none of them written
             r.append(Block);
         }},
        {"a clear, then new rows",
         [](TrafficTable &t, Rows &r) {
             r.append(2 * Block + 5);
             t.setRowCount(0);
             r.append(Block + 300);
         }},
        {"rows dropped into a filled block",
         [](TrafficTable &t, Rows &r) {
             r.append(3 * Block + 5);
             // Keeps Block + 199 rows, so the cut falls inside the second block.
             t.setRowCount(Block + 200);
             expectAsTheScan(t, "dropped");
             r.append(Block);
         }},
        {"a packed row written again",
         [](TrafficTable &t, Rows &r) {
             r.append(3 * Block);
             // The interval belongs to the whole row, so this changes the rates of the other
             // column too, and the new in rate is 1000 times 2^32 - 1.
             t.setRates(1, 5, 0xFFFFFFFFu, 0, 1);
             expectAsTheScan(t, "written again");
             r.append(Block + 1);
         }},
        {"a column added and one removed",
         [](TrafficTable &t, Rows &r) {
             r.append(2 * Block + 40);
             t.setColCount(t.colCount() + 1);
             expectAsTheScan(t, "column added");
             r.append(Block);
             // From four columns to two, so one interface column is left.
             t.setColCount(t.colCount() - 2);
         }},
        {"a rebuild",
         [](TrafficTable &t, Rows &r) {
             r.append(2 * Block + 1);
             t.setRowCount(0);
             t.setColCount(5);
             r.append(Block + 2);
         }},
        // Runs of 2, 4, 8 ... blocks: their number crossing powers of two,
        // pixels that start and end on blocks, pairs and groups, and what
        // makes them again.
        {"filled blocks crossing powers of two",
         [](TrafficTable &t, Rows &r) {
             r.drift = true;
             r.steady = true;
             r.bits = 8;
             for (const int blocks : {2, 3, 4, 5, 7, 8, 9, 16}) {
                 // Tops the table up to blocks * Block + 1 rows: 2 * Block + 1 the first time,
                 // then Block more for 3.
                 r.append(blocks * Block + 1 - (t.rowCount() - 1));
                 expectAsTheScan(t, std::to_string(blocks) + " blocks filled");
             }
             r.append(Block);
         }},
        {"pixels on blocks and groups",
         [](TrafficTable &t, Rows &r) {
             r.drift = true;
             // Whole multiples of Block, so a width of rows / Block gives pixels of exactly one
             // block.
             r.append(8 * Block);
             expectAsTheScan(t, "8 blocks of rows");
             r.append(8 * Block);
             expectAsTheScan(t, "16 blocks of rows");
             r.append(1);
         }},
        {"a clear and a rebuild past the runs",
         [](TrafficTable &t, Rows &r) {
             r.drift = true;
             r.append(9 * Block + 1);
             t.setRowCount(0);
             r.append(5 * Block + 3);
             expectAsTheScan(t, "cleared");
             t.setRowCount(0);
             t.setColCount(5);
             r.append(9 * Block + 1);
         }},
        {"a row written again within the runs",
         [](TrafficTable &t, Rows &r) {
             r.drift = true;
             r.append(9 * Block + 1);
             t.setRates(1, 3 * Block + 7, 0xFFFFFFFFu, 0, 1);
             expectAsTheScan(t, "written again");
             r.append(4 * Block);
         }},
        {"rows dropped within the runs",
         [](TrafficTable &t, Rows &r) {
             r.drift = true;
             r.append(9 * Block + 5);
             t.setRowCount(5 * Block + 100);
             expectAsTheScan(t, "dropped");
             r.append(4 * Block);
         }},
        {"columns added and removed over the runs, one hidden",
         [](TrafficTable &t, Rows &r) {
             r.drift = true;
             r.append(6 * Block + 1);
             // A width of 0 hides the column, but its figures and spans are still compared.
             t.setColWidth(1, 0);
             t.setColCount(t.colCount() + 1);
             expectAsTheScan(t, "column added");
             r.append(2 * Block);
             t.setColCount(t.colCount() - 2);
         }},
    };
    for (const auto &c : cases) {
        for (const unsigned seed : {1u, 2u}) {
            TrafficTable table;
            table.setColCount(3);
            Rows rows{table, std::mt19937(seed)};
            c.build(table, rows);
            expectAsTheScan(table, std::string(c.name) + ", seed " + std::to_string(seed));
            if (testing::Test::HasFatalFailure())
                return;
        }
    }
}

} // namespace
