/*
 * Drives updateTrafficTable with scripted readings of interface counters and checks the rows,
 * columns, rates, selection and running totals that result. A fake host is both the source of the
 * samples and the view, and its clock moves on with a reading, so a rate is the rise since the
 * previous sample over the time between the two. A good tick leaves its sample and reading time
 * for the next one, so the ticks of a case depend on their order. Further tests use the table
 * alone, for its index checks, its smallest size and rows that span storage blocks.
 */
#include "table/TrafficTick.h"

#include "sampling/PacketRate.h"
#include "table/ColumnPlot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// Found by argument-dependent lookup, so in the namespace of ColumnTotals.
std::ostream &operator<<(std::ostream &os, const ColumnTotals &t)
{
    return os << "bytes " << t.bytesIn << "/" << t.bytesOut << ", discards " << t.discardsIn << "/"
              << t.discardsOut << ", errors " << t.errorsIn << "/" << t.errorsOut << ", last rise in row "
              << t.lastRiseRow;
}

namespace {

MIB_IFROW makeRow(const std::string &descr, DWORD in, DWORD out)
{
    // The counters not set here stay zero, and so does dwDescrLen. The copy adds no NUL of its
    // own: a short description ends at the zeroed bytes, and one of 256 bytes fills the array
    // without a terminator.
    MIB_IFROW row{};
    std::memcpy(row.bDescr, descr.data(), std::min(descr.size(), sizeof row.bDescr));
    row.dwInUcastPkts = in;
    row.dwOutUcastPkts = out;
    return row;
}

enum class Step { None, Read, Time, Clock, AutoScroll };

// The window as the tick sees it: scripted samples, each read `elapsed` ms
// after the one before, a fixed time of day, and a failure at a chosen step.
struct FakeHost : SampleSource, TableView {
    std::deque<TMIBIfArray> samples;
    Step failAt = Step::None;
    bool scroll = true;
    std::uint64_t now = 0; // on the clock that counts suspended time
    std::uint64_t elapsed = 1000;
    int seconds = 12 * 3600 + 34 * 60 + 56;

    // Const, because the view's const methods call it too. A step fails as long as failAt names
    // it, until the test sets it back to None.
    void fail(Step s) const
    {
        if (failAt == s)
            throw std::runtime_error("scripted failure");
    }
    void readSample(TMIBIfArray &sample) override
    {
        // Failing comes first, so a failed read moves neither the clock nor the queue. With no
        // sample queued the clock still moves on and the caller's sample is left as it was.
        fail(Step::Read);
        now += elapsed;
        if (!samples.empty()) {
            sample = samples.front();
            samples.pop_front();
        }
    }
    // The comma operator runs fail() first and then yields the value, so the chosen step throws
    // before anything is returned.
    bool autoScroll() const override { return fail(Step::AutoScroll), scroll; }
    std::uint64_t clockMs() const override { return fail(Step::Clock), now; }
    int secondsOfDay() const override { return fail(Step::Time), seconds; }
    void tickFailed(const std::string &what) override { failures.push_back(what); }
    std::vector<std::string> failures; // what the failed ticks said
};

class Tick : public ::testing::Test {
protected:
    TrafficTable table;
    TMIBIfArray prev;
    std::uint64_t prevReadMs = 0; // the fake clock starts there
    UdpTotals udp;
    FakeHost host;
    TickChange change;
    int rebuilds = 0; // ticks after which the column fit was due

    void tick(TMIBIfArray sample)
    {
        host.samples.push_back(std::move(sample));
        // The host is passed twice, once as the sample source and once as the view. One sample is
        // queued and taken per call, so a good tick leaves the queue empty.
        change = updateTrafficTable(table, prev, prevReadMs, udp, host, host);
        rebuilds += change.columnsRebuilt;
    }
    // The interfaces count in the ratio 1 to 2 to 3, so a value in the wrong column shows up: by
    // default 100/200, 200/400 and 300/600.
    static TMIBIfArray three(DWORD in = 100, DWORD out = 200)
    {
        return {makeRow("eth0", in, out), makeRow("wlan0", in * 2, out * 2), makeRow("lo", in * 3, out * 3)};
    }
    void expectShape(int cols, int rows, int fixed)
    {
        EXPECT_EQ(table.colCount(), cols);
        EXPECT_EQ(table.rowCount(), rows);
        EXPECT_EQ(table.fixedRows(), fixed);
    }
};

// The packets per second in and out that a rate cell shows.
struct Rates {
    // A rate needs 64 bits: 4294967295 packets in 100 ms are 42949672950 a second.
    std::uint64_t in = 0, out = 0;
    bool operator==(const Rates &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Rates &r)
{
    return os << "in " << r.in << ", out " << r.out;
}

// Lets a test name a pair of rates inside an EXPECT_EQ, where the comma in a braced list would be
// taken as separating macro arguments.
Rates rates(std::uint64_t in, std::uint64_t out)
{
    return {in, out};
}

Rates ratesOf(const TrafficTable &table, int col, int row)
{
    const std::optional<CellRates> r = table.rates(col, row);
    // The check doesn't end the test, so the next line returns zeros for rates never written
    // instead of reading an empty optional.
    EXPECT_TRUE(r) << "rates of " << col << "," << row << " never written";
    return r ? Rates{r->in, r->out} : Rates{};
}

TEST_F(Tick, FirstTickWithThreeInterfaces)
{
    prev = three(100, 200);
    // Over 1000 ms a rate is the plain difference: eth0 has 600 - 100 = 500 in and 450 - 200 = 250
    // out, and wlan0 has twice that.
    tick(three(600, 450));
    expectShape(4, 2, 1);
    EXPECT_EQ(table.cell(0, 0), "Time");
    EXPECT_EQ(table.cell(1, 0), "eth0");
    EXPECT_EQ(table.cell(3, 0), "lo");
    EXPECT_EQ(table.cell(0, 1), "12:34:56");
    EXPECT_EQ(ratesOf(table, 1, 1), rates(500, 250));
    EXPECT_EQ(ratesOf(table, 2, 1), rates(1000, 500));
    EXPECT_EQ(table.row(), 1);
    EXPECT_EQ(rebuilds, 1) << "the fit is due";
    EXPECT_EQ(change.firstNewRow, 1);
    EXPECT_EQ(change.repaintFrom(), 0) << "a rebuild repaints everything";
    EXPECT_EQ(prev[0].dwInUcastPkts, 600u) << "the sample becomes the previous one";
}

TEST_F(Tick, RowsGrowWithoutRebuildAndRatesUseTheTimeBetweenReadings)
{
    prev = three(0, 0);
    tick(three(100, 100));
    // The second reading comes 250 ms after the first, so a rise of 500 packets in shows as 2000 a
    // second. Out stays at 100, which gives 0.
    host.elapsed = 250;
    tick(three(600, 100));
    expectShape(4, 3, 1);
    EXPECT_EQ(rebuilds, 1) << "same column count: no rebuild";
    EXPECT_EQ(change.repaintFrom(), 2) << "only the new row changed";
    EXPECT_EQ(ratesOf(table, 1, 1), rates(100, 100));
    EXPECT_EQ(ratesOf(table, 1, 2), rates(2000, 0));
    EXPECT_EQ(table.row(), 2);
}

// The cells of a tick show the packet rate of the two readings: counters
// that wrap, run backwards (read as wrapped), or burst beyond 32 bits of rate.
// The out counter runs the other way: from current to previous.
TEST_F(Tick, CellsShowThePacketRateOfTheTwoReadings)
{
    // Differences are taken modulo 2^32: from 4294967000 to 296 is 592. Fractions are dropped: 9
    // packets in 10000 ms are 0.9 a second and show as 0, and 4294967287 in the same time show as
    // 429496728.
    const struct {
        DWORD previous, current;
        std::uint32_t interval;
        std::uint64_t in, out;
    } cases[] = {
        {100, 600, 1000, 500, 4294966796u}, {4294967000u, 296, 1000, 592, 4294966704u},
        {1000, 0, 1000, 4294966296u, 1000}, {0, 4294967295u, 100, 42949672950u, 10},
        {0, 9, 10000, 0, 429496728},
    };
    for (const auto &c : cases) {
        // The case's own previous reading replaces the one the last tick left. The table isn't
        // cleared in between, so a case's result is in the last row.
        prev = {makeRow("eth0", c.previous, c.current)};
        prevReadMs = host.now;
        host.elapsed = c.interval;
        tick({makeRow("eth0", c.current, c.previous)});
        EXPECT_EQ(ratesOf(table, 1, table.rowCount() - 1), rates(c.in, c.out))
            << c.current << " after " << c.previous << " over " << c.interval << " ms";
    }
}

// Readings at the given gaps, whatever the timer was set to, of a counter
// that rises 3000 packets a second in and 1000 out (and wraps on the way):
// every row shows those rates over its own gap, and the column's figures hold
// every packet over the whole time. A gap of 0 (the clock read the same
// instant twice) counts no packets, over 1 ms.
TEST(TickClock, RatesAreOverTheTimeSinceThePreviousReading)
{
    constexpr std::uint64_t Hour = 3600 * 1000;
    const struct {
        const char *what;
        std::vector<std::uint64_t> gaps;
    } cases[] = {
        {"steady 1000 ms", {1000, 1000, 1000}},
        {"steady 100 ms", {100, 100, 100, 100}},
        {"1000 to 100 ms, typed 300 ms into a countdown", {1000, 1000, 400, 100, 100}},
        {"100 to 1000 ms, typed 60 ms into a countdown", {100, 100, 1060, 1000}},
        {"a tick 40 % late", {1000, 1400, 1000}},
        {"a one-hour suspend", {1000, Hour, 1000}},
        {"gaps past 2^15 ms, and two days", {32767, 32768, 40000, 100, 2 * 24 * Hour, 100}},
        {"the same instant twice", {1000, 0, 1000}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TrafficTable table;
        FakeHost host;
        host.now = 5 * Hour;
        std::uint64_t prevReadMs = host.now;
        UdpTotals udp;
        // The counter starts 4096 below 2^32, so with 3000 packets a reading it wraps at the
        // second one. Rates and totals must not show it.
        DWORD in = 0xFFFFF000u, out = 0;
        TMIBIfArray prev = {makeRow("eth0", in, out)};
        std::uint64_t packetsIn = 0, span = 0;
        for (const std::uint64_t gap : c.gaps) {
            in += static_cast<DWORD>(3 * gap);
            out += static_cast<DWORD>(gap);
            packetsIn += 3 * gap;
            // A gap of 0 is stored as 1 ms, so the expected span counts it as 1 too, or the
            // column's time would come out short.
            span += std::max<std::uint64_t>(gap, 1);
            host.elapsed = gap;
            host.samples.push_back({makeRow("eth0", in, out)});
            updateTrafficTable(table, prev, prevReadMs, udp, host, host);
            const int row = table.rowCount() - 1;
            EXPECT_EQ(table.intervalMs(row), std::max<std::uint64_t>(gap, 1)) << "row " << row;
            EXPECT_EQ(ratesOf(table, 1, row), gap ? rates(3000, 1000) : rates(0, 0)) << "row " << row;
        }
        const ColumnFigures f = columnFigures(table, 1);
        EXPECT_EQ(f.rows, static_cast<int>(c.gaps.size()));
        EXPECT_EQ(f.peakIn, 3000u) << "no row above the true rate";
        EXPECT_EQ(f.totalIn, packetsIn);
        EXPECT_EQ(f.totalOut, packetsIn / 3);
        EXPECT_EQ(f.spanMs, span);
        // This holds when no gap was 0, and then the average is exact. For gaps of 1000, 0 and
        // 1000 ms the span is 2001 while packetsIn / 3 is 2000, so the average falls just below
        // 3000.
        if (span == packetsIn / 3) {
            EXPECT_EQ(f.averageIn(), 3000.0);
        }
    }
}

// After a failed (empty) reading the rows kept are those of the last good
// one, and the next rates are over the time since they were read.
TEST_F(Tick, AfterAnEmptyReadingRatesAreOverTheTimeSinceTheRowsKept)
{
    prev = three(0, 0);
    tick(three(100, 100));
    tick({});
    // Read at 3000 ms, while the rows kept are from 1000 ms. The rise of 200 in and 400 out over
    // 2000 ms gives 100 and 200. The columns are built anew after the empty sample, so this is row
    // 1 again.
    tick(three(300, 500));
    EXPECT_EQ(table.intervalMs(1), 2000u);
    EXPECT_EQ(ratesOf(table, 1, 1), rates(100, 200));
}

// A row keeps any interval but 0 beside its time of day.
TEST(TrafficTable, IntervalOfZeroFailsAndTheLongestKeepsTheTime)
{
    TrafficTable t;
    t.setColCount(2);
    t.setRowCount(2);
    t.setTime(1, 86399);
    EXPECT_THROW(t.setRates(1, 1, 1, 1, 0), std::out_of_range);
    // Both parts are at their limits here, the last second of the day and the longest interval,
    // and neither may spill into the other. An interval of 0 is refused, as a rate divides by it.
    t.setRates(1, 1, 0xFFFFFFFFu, 0, TrafficTable::MaxIntervalMs);
    EXPECT_EQ(ratesOf(t, 1, 1), rates(1000, 0));
    EXPECT_EQ(t.intervalMs(1), TrafficTable::MaxIntervalMs);
    EXPECT_EQ(t.cell(0, 1), "23:59:59");
}

// A row's interval is the time between its two readings, at least 1 ms and at
// most the longest a row holds.
TEST(TickClock, ElapsedBetweenTwoReadings)
{
    // Kept in 64 bits so that Max + 1 is one past the longest interval and doesn't wrap.
    constexpr std::uint64_t Max = TrafficTable::MaxIntervalMs;
    const struct {
        // A clock that stands still or steps back gives 1 ms; a plain unsigned difference from
        // 5000 to 4000 would be huge. Longer times are cut to the maximum before they are narrowed
        // to 32 bits.
        std::uint64_t before, now;
        std::uint32_t elapsed;
    } cases[] = {
        {5000, 6000, 1000},
        {5000, 5000, 1},
        {5000, 4000, 1},
        {0, Max, TrafficTable::MaxIntervalMs},
        {0, Max + 1, TrafficTable::MaxIntervalMs},
        {1, 1ull << 40, TrafficTable::MaxIntervalMs},
    };
    for (const auto &c : cases)
        EXPECT_EQ(elapsedMs(c.before, c.now), c.elapsed) << c.before << " to " << c.now;
}

TEST_F(Tick, EmptySampleAfterThreeRebuildsToTheTimeColumn)
{
    prev = three();
    tick(three());
    // No interfaces means one column instead of four, and a changed column count rebuilds the
    // table with the rows starting over. That makes three rebuilds: 1 to 4 columns, back to 1, and
    // to 4 again.
    tick({});
    expectShape(1, 2, 1);
    EXPECT_EQ(table.cell(0, 0), "Time");
    EXPECT_EQ(table.cell(0, 1), "12:34:56");
    tick(three());
    expectShape(4, 2, 1);
    EXPECT_EQ(rebuilds, 3);
}

TEST_F(Tick, EmptyFirstSampleOnlyGrowsTheTimeColumn)
{
    // A new table already has the one column that an empty sample needs, so the count matches and
    // rows are just appended, one for each tick.
    tick({});
    tick({});
    expectShape(1, 3, 1);
    EXPECT_EQ(table.cell(0, 0), "") << "no rebuild, so no \"Time\" header";
    EXPECT_EQ(rebuilds, 0);
}

TEST_F(Tick, ClearKeepsTheHeaderRowAndTheNextRowIsRowOne)
{
    prev = three();
    tick(three());
    tick(three());
    table.setColWidth(2, 0);
    clearTrafficTable(table);
    expectShape(4, 1, 0);
    EXPECT_EQ(table.cell(1, 0), "eth0");
    // Clearing the table leaves prev alone, so the first new row has rates at once: 700 - 100 =
    // 600 in and 700 - 200 = 500 out.
    tick(three(700, 700));
    expectShape(4, 2, 1);
    EXPECT_EQ(table.colWidth(2), 0) << "widths survive a clear";
    EXPECT_EQ(ratesOf(table, 1, 1), rates(600, 500));
}

TEST_F(Tick, AutoScrollOffLeavesTheSelection)
{
    prev = three();
    // The second tick adds row 2, and with scrolling off the selection stays on row 1 instead of
    // following it.
    host.scroll = false;
    tick(three());
    tick(three());
    EXPECT_EQ(table.row(), 1);
}

TEST_F(Tick, DescriptionOf256BytesWithoutNul)
{
    // The text fills bDescr to its last byte, so a reader that looked for a NUL would run past the
    // array.
    const std::string full(256, 'x');
    tick({makeRow(full, 0, 0)});
    EXPECT_EQ(table.cell(1, 0), full);
}

TEST_F(Tick, LongerSampleGrowsThePreviousOneAndStartsAtZero)
{
    prev = {makeRow("eth0", 100, 100)};
    // new0 has no earlier reading, so its first row shows 0 and not its whole count of 5000. From
    // the next tick on it has one: 5100 - 5000 = 100.
    tick({makeRow("eth0", 200, 300), makeRow("new0", 5000, 6000)});
    EXPECT_EQ(ratesOf(table, 1, 1), rates(100, 200));
    EXPECT_EQ(ratesOf(table, 2, 1), rates(0, 0));
    ASSERT_EQ(prev.size(), 2u);
    tick({makeRow("eth0", 200, 300), makeRow("new0", 5100, 6200)});
    EXPECT_EQ(ratesOf(table, 2, 2), rates(100, 200));
}

TEST_F(Tick, ShorterSampleKeepsTheOlderRowsBeyondIt)
{
    prev = three(100, 100);
    tick({makeRow("eth0", 200, 200)});
    // The previous sample doesn't shrink: its first row is overwritten, and lo keeps the 300 that
    // three() gave it.
    ASSERT_EQ(prev.size(), 3u);
    EXPECT_EQ(prev[2].dwInUcastPkts, 300u);
    EXPECT_EQ(prev[0].dwInUcastPkts, 200u);
}

// The six counters the column totals follow, as one reading of them.
struct Counters {
    // The cases fill these by position, in and out for bytes, discards and errors; those left out
    // are zero.
    DWORD bytesIn = 0, bytesOut = 0, discardsIn = 0, discardsOut = 0, errorsIn = 0, errorsOut = 0;
};

MIB_IFROW rowWith(const Counters &c)
{
    MIB_IFROW row = makeRow("eth0", 0, 0);
    // The two ties pair up by position, so a change in the order of one list needs the same change
    // in the other.
    std::tie(row.dwInOctets, row.dwOutOctets, row.dwInDiscards, row.dwOutDiscards, row.dwInErrors,
             row.dwOutErrors) =
        std::tie(c.bytesIn, c.bytesOut, c.discardsIn, c.discardsOut, c.errorsIn, c.errorsOut);
    return row;
}

// What happens to the table before a reading is ticked in.
enum class Before { Nothing, Clear, HideColumn, Rebuild, FailedTick };

// Column 1's totals after ticks of its readings, from a first reading of all
// zeros, with the table's own events between them.
TEST_F(Tick, ColumnTotalsSinceTheRowsBegan)
{
    // The last expected number is the row of the latest rise. A step down from 1000 to 10 would be
    // a rise of 2^31 or more modulo 2^32, so it counts as a reset and adds 0; the step from 10 to
    // 30 then makes 1000 + 20 = 1020.
    const struct {
        const char *what;
        std::vector<std::pair<Before, Counters>> ticks;
        ColumnTotals expected;
    } cases[] = {
        {"rises add up",
         {{Before::Nothing, {100, 50, 1, 2, 3, 4}}, {Before::Nothing, {300, 50, 1, 7, 3, 4}}},
         {300, 50, 1, 7, 3, 4, 2}},
        {"nothing rose", {{Before::Nothing, {}}, {Before::Nothing, {}}}, {0, 0, 0, 0, 0, 0, 0}},
        {"a wrap rises by the difference modulo 2^32, and totals go beyond 32 bits",
         {{Before::Nothing, {0x70000000, 0, 0x70000000}},
          {Before::Nothing, {0xE0000000, 0, 0xE0000000}},
          {Before::Nothing, {200, 0, 4}}},
         {0x100000000 + 200, 0, 0x100000000 + 4, 0, 0, 0, 3}},
        {"a counter that went backwards adds nothing and is no loss",
         {{Before::Nothing, {1000, 0, 0, 9}},
          {Before::Nothing, {10, 0, 0, 2}},
          {Before::Nothing, {30, 0, 0, 2}}},
         {1020, 0, 0, 9, 0, 0, 3}},
        {"a rise of 2^31 - 1 counts, of 2^31 it is a reset",
         {{Before::Nothing, {0x7FFFFFFF, 0x80000000}}},
         {0x7FFFFFFF, 0, 0, 0, 0, 0, 1}},
        {"a clear starts again",
         {{Before::Nothing, {500, 500, 5, 5, 5, 5}}, {Before::Clear, {507, 500, 5, 5, 5, 6}}},
         {7, 0, 0, 0, 0, 1, 1}},
        {"a rebuilt column starts again",
         {{Before::Nothing, {500, 500, 5, 5, 5, 5}}, {Before::Rebuild, {600, 500, 5, 5, 5, 5}}},
         {100, 0, 0, 0, 0, 0, 1}},
        {"a failed tick starts again",
         {{Before::Nothing, {500, 0, 5}}, {Before::FailedTick, {600, 0, 5}}},
         {100, 0, 0, 0, 0, 0, 1}},
        {"a hidden column goes on counting",
         {{Before::Nothing, {10, 20}}, {Before::HideColumn, {15, 20, 1}}},
         {15, 20, 1, 0, 0, 0, 2}},
    };
    for (const auto &c : cases) {
        TrafficTable t;
        TMIBIfArray p = {rowWith({}), makeRow("lo", 0, 0)};
        std::uint64_t pRead = 0;
        UdpTotals u;
        FakeHost h;
        const auto tickWith = [&](TMIBIfArray sample) {
            h.samples.push_back(std::move(sample));
            updateTrafficTable(t, p, pRead, u, h, h);
        };
        for (const auto &[before, counters] : c.ticks) {
            TMIBIfArray sample = {rowWith(counters), makeRow("lo", 0, 0)};
            if (before == Before::Clear)
                clearTrafficTable(t);
            if (before == Before::HideColumn)
                t.setColWidth(1, 0);
            // One more interface changes the column count, which rebuilds the columns and starts
            // their totals again at row 1.
            if (before == Before::Rebuild)
                sample.push_back(makeRow("new0", 0, 0));
            if (before == Before::FailedTick) {
                h.failAt = Step::Time;
                // The failing tick is given the readings already held, so it brings no rise of its
                // own. The tick after it counts 600 - 500 = 100, in a table built anew from one
                // cell.
                tickWith(p);
                h.failAt = Step::None;
            }
            tickWith(sample);
        }
        EXPECT_EQ(t.totals(1), c.expected) << c.what;
        // Discards and errors count as loss, and bytes do not.
        EXPECT_EQ(t.totals(1).anyLoss(), c.expected.discardsIn || c.expected.discardsOut ||
                                             c.expected.errorsIn || c.expected.errorsOut)
            << c.what;
    }
}

TEST_F(Tick, FailureAtAnyStepResetsToOneCell)
{
    // Suspending and resuming the redraw and the fit are the window's, around
    // the tick (see RedrawSuspension).
    for (Step step : {Step::Read, Step::Time, Step::Clock, Step::AutoScroll}) {
        SCOPED_TRACE(static_cast<int>(step));
        TrafficTable t;
        TMIBIfArray p = three();
        std::uint64_t pRead = 0;
        UdpTotals u;
        FakeHost h;
        h.samples = {three(), three(), three()};
        updateTrafficTable(t, p, pRead, u, h, h); // a good table first
        t.setColWidth(1, 0);
        // Goes in front of the two samples still queued. One interface needs two columns where the
        // table has four, so the failure comes in a tick that would also change the table's shape.
        h.samples.push_front({makeRow("only", 0, 0)}); // forces a rebuild
        h.failAt = step;
        const TickChange failed = updateTrafficTable(t, p, pRead, u, h, h);
        EXPECT_EQ(t.colCount(), 1);
        EXPECT_EQ(t.rowCount(), 1);
        EXPECT_EQ(t.fixedRows(), 0);
        EXPECT_EQ(failed.repaintFrom(), 0) << "the reset repaints everything";
        EXPECT_EQ(h.failures, std::vector<std::string>{"scripted failure"}) << "the failure leaves a trace";

        h.failAt = Step::None;
        // Replaces the whole queue, because a failure in the read step leaves its sample untaken,
        // and the next tick would then see that one.
        h.samples = {three()};
        updateTrafficTable(t, p, pRead, u, h, h); // the next good tick rebuilds
        EXPECT_EQ(t.colCount(), 4);
        EXPECT_EQ(t.rowCount(), 2);
        EXPECT_EQ(t.cell(0, 0), "Time");
    }
}

TEST_F(Tick, FailedTickKeepsTheTextOfItsOneCell)
{
    prev = three();
    tick(three());
    host.failAt = Step::Time;
    tick(three());
    EXPECT_EQ(table.cell(0, 0), "Time");
    host.failAt = Step::None;
    // After the reset the table has the one column an empty sample needs, so there is no rebuild,
    // and the new row goes below the kept header.
    tick({}); // an empty sample after the reset only appends a time
    expectShape(1, 2, 1);
}

TEST(TrafficTable, IndexOutsideTheGridFails)
{
    TrafficTable t;
    t.setColCount(3);
    t.setRowCount(2);
    // One past the end and one before the start, for the columns and then the rows. The try block
    // stands in place of EXPECT_THROW so that the message can be checked as well.
    for (auto [c, r] : {std::pair{3, 0}, {0, 2}, {-1, 0}, {0, -1}}) {
        try {
            t.cell(c, r);
            ADD_FAILURE() << c << "," << r;
        } catch (const GridError &e) {
            EXPECT_STREQ(e.what(), "Grid index out of range");
        }
    }
    EXPECT_THROW(t.setColWidth(3, 10), GridError);
    EXPECT_THROW(t.colWidth(-1), GridError);
    EXPECT_THROW(t.setRow(2), GridError);
    // The fixed rows must stay below the row count: a table of two rows can fix one.
    EXPECT_THROW(t.setFixedRows(2), GridError);
}

TEST(TrafficTable, CountsBelowOneBecomeOneAndLowerTheFixedRows)
{
    TrafficTable t;
    t.setRowCount(5);
    t.setFixedRows(1);
    t.setColCount(4);
    t.setColWidth(1, 0);
    // The count becomes 1, and the one fixed row has to go, since at least one row must not be
    // fixed.
    t.setRowCount(0);
    EXPECT_EQ(t.rowCount(), 1);
    EXPECT_EQ(t.fixedRows(), 0);
    t.setColCount(6);
    EXPECT_EQ(t.colWidth(1), 0) << "kept columns keep their widths";
    EXPECT_EQ(t.colWidth(5), GridModel::DefaultColWidth);
    t.setColCount(-3);
    EXPECT_EQ(t.colCount(), 1);
}

TEST(TrafficTable, RowsSpanningBlocksKeepTheirValues)
{
    TrafficTable t;
    t.setColCount(3);
    // Enough rows to fill two blocks and begin a third. The rows checked below include the two on
    // either side of a block's border, where a wrong offset would show.
    const int rows = 2 * TrafficTable::RowsPerBlock + 10;
    t.setRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r) {
        t.setTime(r, r % 86400);
        t.setRates(1, r, r, 2 * r, 1000);
        t.setRates(2, r, 3 * r, 4 * r, 1000);
    }
    for (int r : {1, TrafficTable::RowsPerBlock, TrafficTable::RowsPerBlock + 1, rows}) {
        EXPECT_EQ(ratesOf(t, 1, r), rates(r, 2 * r));
        EXPECT_EQ(ratesOf(t, 2, r), rates(3 * r, 4 * r));
    }
    t.setColCount(2); // reshaped in place, the kept column keeps its numbers
    EXPECT_EQ(ratesOf(t, 1, rows), rates(rows, 2 * rows));
    // The header row is left, and it needs no block, so the storage for data rows is given back in
    // full.
    t.setRowCount(0);
    EXPECT_EQ(t.storageBytes(), 0u);
}

} // namespace
