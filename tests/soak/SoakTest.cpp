// Millions of ticks at full speed against a scripted interface table that
// changes the number and the order of its interfaces, fails readings, throws
// at random steps and runs out of memory at random allocations, with clears
// between ticks. The table's shape, its newest row and the previous sample are
// checked after every tick, and memory against the per-row bound.
//
// ZELVO_SOAK_TICKS sets the number of ticks (10,000,000 by default, about two
// minutes; scripts/sanitize runs 20,000, since a tick under the sanitizers is
// some hundred times slower),
// ZELVO_SOAK_SEED replays a run; the seed is printed with every failure.

#include "sampling/InterfaceReader.h"
#include "table/TrafficTick.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ZELVO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELVO_SANITIZED 1
#endif
#endif

// Allocation failure on demand: once armed, the failAt-th allocation from
// then on throws, and with sticky set every one after it too.
namespace {
struct AllocFault {
    bool armed = false;
    bool sticky = false;
    long countdown = 0;
    bool fired = false;
};
AllocFault g_alloc;
} // namespace

void *operator new(std::size_t n)
{
    if (g_alloc.armed && (--g_alloc.countdown == 0 || (g_alloc.sticky && g_alloc.fired))) {
        g_alloc.fired = true;
        throw std::bad_alloc();
    }
    if (void *p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
// The replaced pair allocates with malloc, so free is the match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

std::uint64_t envNumber(const char *name, std::uint64_t fallback)
{
    const char *v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

long residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4096;
}

// What the process holds from malloc: the heap chunks in use and the mapped
// ones. Freed memory that glibc keeps is left out, since how much it keeps
// follows the order of allocations, not what the process holds: once freeing
// a mapped chunk has raised glibc's mapping threshold, table blocks come from
// the heap, and where a small chunk has split the hole a large block left, the
// next large block extends the heap. One run stayed resident at twice its
// largest table that way, with a table of a twentieth of that in use.
std::size_t heldBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// The per-row bound of the table benchmark.
std::size_t rowBound(std::size_t interfaces)
{
    return 8 * interfaces + 16;
}

// How the next reading of the scripted table goes.
enum class Reading { Ok, Refused, FirstSucceeds, GrowsBetween, ShrinksBetween, SecondFails, OverclaimsRows };

// The scripted interface table behind GetIfTable.
struct Source {
    std::mt19937_64 rng;
    std::vector<MIB_IFROW> interfaces;
    DWORD nextIndex = 1;
    Reading reading = Reading::Ok;
    double oddReadings = 0.02;
    TMIBIfArray delivered; // what the reader should have returned
    int calls = 0;

    explicit Source(std::uint64_t seed) : rng(seed) {}

    std::uint64_t below(std::uint64_t n)
    {
        return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(rng);
    }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng); }

    MIB_IFROW newInterface()
    {
        MIB_IFROW row{};
        row.dwIndex = nextIndex++;
        if (chance(0.02)) {
            std::memset(row.bDescr, 'a' + static_cast<int>(below(26)), sizeof row.bDescr); // no NUL
            row.dwDescrLen = sizeof row.bDescr;
        } else {
            const int n =
                std::snprintf(reinterpret_cast<char *>(row.bDescr), sizeof row.bDescr, "veth%u", row.dwIndex);
            row.dwDescrLen = static_cast<DWORD>(n);
        }
        // Some counters start just below the wrap.
        row.dwInUcastPkts =
            chance(0.1) ? 0xFFFFFFFFu - static_cast<DWORD>(below(1000)) : static_cast<DWORD>(rng());
        row.dwOutUcastPkts = static_cast<DWORD>(rng());
        return row;
    }
    void resize(std::size_t n)
    {
        if (n < interfaces.size()) {
            std::shuffle(interfaces.begin(), interfaces.end(), rng);
            interfaces.resize(n);
            std::sort(interfaces.begin(), interfaces.end(),
                      [](const MIB_IFROW &a, const MIB_IFROW &b) { return a.dwIndex < b.dwIndex; });
        }
        while (interfaces.size() < n)
            interfaces.push_back(newInterface());
    }
    std::size_t randomCount()
    {
        if (chance(0.01))
            return static_cast<std::size_t>(below(300));
        return static_cast<std::size_t>(below(25));
    }
    // Traffic since the last reading, now and then a counter reset.
    void advance()
    {
        for (MIB_IFROW &r : interfaces) {
            const unsigned bits = static_cast<unsigned>(below(33));
            r.dwInUcastPkts += static_cast<DWORD>(rng() & ((std::uint64_t{1} << bits) - 1));
            r.dwOutUcastPkts += static_cast<DWORD>(below(100000));
            if (chance(0.001))
                r.dwOutUcastPkts = 0;
        }
    }
    void chooseReading()
    {
        static constexpr Reading odd[] = {Reading::Refused,      Reading::FirstSucceeds,
                                          Reading::GrowsBetween, Reading::ShrinksBetween,
                                          Reading::SecondFails,  Reading::OverclaimsRows};
        reading = chance(oddReadings) ? odd[below(std::size(odd))] : Reading::Ok;
        delivered.clear();
        calls = 0;
    }

    DWORD getIfTable(MIB_IFTABLE *table, DWORD *size)
    {
        ++calls;
        if (calls == 1) {
            *size = ifTableSize(interfaces.size());
            if (reading == Reading::Refused)
                return ERROR_GEN_FAILURE;
            if (reading == Reading::FirstSucceeds)
                return NO_ERROR;
            if (reading == Reading::GrowsBetween)
                interfaces.push_back(newInterface());
            if (reading == Reading::ShrinksBetween && !interfaces.empty())
                interfaces.erase(interfaces.begin() + static_cast<long>(below(interfaces.size())));
            return ERROR_INSUFFICIENT_BUFFER;
        }
        if (!table || *size < ifTableSize(interfaces.size())) {
            *size = ifTableSize(interfaces.size());
            return ERROR_INSUFFICIENT_BUFFER;
        }
        if (reading == Reading::SecondFails)
            return ERROR_GEN_FAILURE;
        table->dwNumEntries = static_cast<DWORD>(interfaces.size());
        std::copy(interfaces.begin(), interfaces.end(), table->table);
        if (reading == Reading::OverclaimsRows) {
            // Past the rows given, sometimes by a count whose size wraps 32 bits.
            static constexpr DWORD wrapping[] = {4994149u, 0x40000000u, 0xFFFFFFFFu};
            table->dwNumEntries = chance(0.5) ? wrapping[below(std::size(wrapping))]
                                              : table->dwNumEntries + 1 + static_cast<DWORD>(below(1000));
            return NO_ERROR;
        }
        delivered = interfaces;
        return NO_ERROR;
    }
};

Source *g_source = nullptr;

DWORD scriptedGetIfTable(MIB_IFTABLE *table, DWORD *size, BOOL)
{
    return g_source->getIfTable(table, size);
}

// Suspending the redraw, the fit and the repaint are the window's, around the
// tick (see RedrawSuspension); the tick says what they are due for.
enum class Step { None, Read, Time, Clock, AutoScroll, OutOfMemory };

// The window as the tick sees it, with at most one scripted failure per tick.
struct SoakHost : SampleSource, TableView {
    Source &source;
    Step failAt = Step::None;
    bool scroll = true;
    std::uint64_t now = 0;        // on the clock that counts suspended time
    std::uint64_t elapsed = 1000; // from the reading before to the next one
    int seconds = 0;
    bool failed = false;

    explicit SoakHost(Source &s) : source(s) {}

    void fail(Step s)
    {
        if (failAt == s && !failed) {
            failed = true;
            throw std::runtime_error("scripted failure");
        }
    }
    void readSample(TMIBIfArray &sample) override
    {
        now += elapsed;
        ReadInterfaceTable(sample, scriptedGetIfTable);
        fail(Step::Read);
    }
    bool autoScroll() const override { return const_cast<SoakHost *>(this)->fail(Step::AutoScroll), scroll; }
    std::uint64_t clockMs() const override { return const_cast<SoakHost *>(this)->fail(Step::Clock), now; }
    int secondsOfDay() const override { return const_cast<SoakHost *>(this)->fail(Step::Time), seconds; }
};

std::string expectedTime(int s)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    return text;
}

// What a cell shows: its text, or the two rates of a rate cell.
std::string shown(const TrafficTable &table, int col, int row)
{
    const auto rates = row == 0 || col == 0 ? std::nullopt : table.rates(col, row);
    if (!rates)
        return table.cell(col, row);
    return "in " + std::to_string(rates->in) + ", out " + std::to_string(rates->out);
}

std::string expectedRates(std::uint32_t inDelta, std::uint32_t outDelta, std::uint64_t intervalMs)
{
    char text[96];
    std::snprintf(text, sizeof text, "in %llu, out %llu",
                  static_cast<unsigned long long>(std::uint64_t{inDelta} * 1000 / intervalMs),
                  static_cast<unsigned long long>(std::uint64_t{outDelta} * 1000 / intervalMs));
    return text;
}

std::string expectedHeader(const MIB_IFROW &row)
{
    const char *d = reinterpret_cast<const char *>(row.bDescr);
    return std::string(d, strnlen(d, sizeof row.bDescr));
}

bool sameRow(const MIB_IFROW &a, const MIB_IFROW &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A cell written by an earlier tick that must read the same until its row goes.
struct KeptCell {
    int col, row;
    std::string text;
};

class Soak : public ::testing::Test {
protected:
    std::uint64_t seed = envNumber("ZELVO_SOAK_SEED", std::random_device{}());
    Source source{seed};
    SoakHost host{source};
    TrafficTable table;
    TMIBIfArray prev;
    std::uint64_t prevReadMs = 0;
    UdpTotals udp;
    std::vector<KeptCell> kept;
    std::uint64_t ticks = 0, goodTicks = 0, failedTicks = 0, rebuilds = 0, clears = 0;

    void SetUp() override
    {
        g_source = &source;
        RecordProperty("seed", std::to_string(seed));
    }
    void TearDown() override
    {
        g_source = nullptr;
        g_alloc = {};
        std::printf("seed %llu: %llu ticks, %llu good, %llu failed, %llu rebuilds, %llu clears\n",
                    static_cast<unsigned long long>(seed), static_cast<unsigned long long>(ticks),
                    static_cast<unsigned long long>(goodTicks), static_cast<unsigned long long>(failedTicks),
                    static_cast<unsigned long long>(rebuilds), static_cast<unsigned long long>(clears));
    }

    // The time from one reading to the next: an interval, now and then late,
    // the same instant, or a suspend of up to two days.
    std::uint64_t nextGap()
    {
        if (source.chance(0.001))
            return 0;
        if (source.chance(0.002))
            return source.below(2ull * 24 * 3600 * 1000);
        return 100 + source.below(9901) + (source.chance(0.1) ? source.below(5000) : 0);
    }

    struct BeforeTick {
        int cols, rows, row;
        TMIBIfArray prev;
        std::uint64_t prevReadMs;
    };

    // One tick with its checks; stops the test at the first broken invariant.
    void tickAndCheck(Step failAt, long allocFault, bool sticky)
    {
        ++ticks;
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", tick " << ticks);
        const BeforeTick before{table.colCount(), table.rowCount(), table.row(), prev, prevReadMs};
        bool failed = false;
        TickChange change;
        ASSERT_NO_FATAL_FAILURE(runTick(failAt, allocFault, sticky, failed, change));
        ASSERT_NO_FATAL_FAILURE(checkShapeAndRepaint(change));
        ASSERT_NO_FATAL_FAILURE(checkPreviousSample(before, failed));
        // No reading past the previous sample: it holds exactly its rows.
        prev.shrink_to_fit();

        if (failed) {
            ++failedTicks;
            kept.clear();
            ASSERT_EQ(table.colCount(), 1);
            ASSERT_EQ(table.rowCount(), 1);
            ASSERT_EQ(table.fixedRows(), 0);
            return;
        }
        ++goodTicks;
        const std::size_t n = source.delivered.size();
        const bool rebuilt = static_cast<int>(n) + 1 != before.cols;
        rebuilds += rebuilt;
        if (rebuilt)
            kept.clear();
        ASSERT_EQ(change.columnsRebuilt, rebuilt) << "fit not due";
        ASSERT_NO_FATAL_FAILURE(checkGoodShape(before, rebuilt));
        ASSERT_NO_FATAL_FAILURE(checkNewestRow(before));
        ASSERT_NO_FATAL_FAILURE(checkKeptCells());
        keepACell();
        const int row = table.rowCount() - 1;
        ASSERT_LE(table.storageBytes(),
                  (static_cast<std::size_t>(row) + TrafficTable::RowsPerBlock) * rowBound(n));
    }

    // Runs the tick with the step's failure and the allocation fault armed;
    // failed tells whether either fired, change what the tick said it changed.
    void runTick(Step failAt, long allocFault, bool sticky, bool &failed, TickChange &change)
    {
        host.failAt = failAt;
        host.failed = false;
        source.chooseReading();
        if (allocFault > 0)
            g_alloc = {true, sticky, allocFault, false};
        try {
            change = updateTrafficTable(table, prev, prevReadMs, udp, host, host);
        } catch (...) {
            g_alloc = {};
            FAIL() << "a failure escaped the tick";
        }
        const bool oom = g_alloc.fired;
        g_alloc = {};
        failed = host.failed || oom;
    }

    // Whatever the tick met: a current cell in a data row, and the new row
    // (or more) to repaint.
    void checkShapeAndRepaint(const TickChange &change)
    {
        ASSERT_LT(table.fixedRows(), table.rowCount());
        ASSERT_GE(table.row(), 0);
        ASSERT_LT(table.row(), table.rowCount());
        ASSERT_GE(change.repaintFrom(), 0);
        ASSERT_LE(change.repaintFrom(), table.rowCount() - 1) << "the new row not repainted";
    }

    // Every position of the previous sample is the old row or the new one;
    // its time is that of the reading its rows came from.
    void checkPreviousSample(const BeforeTick &before, bool failed)
    {
        const TMIBIfArray &s = source.delivered;
        const std::size_t n = s.size();
        if (!failed) {
            ASSERT_EQ(prevReadMs, n ? host.now : before.prevReadMs);
        }
        ASSERT_TRUE(prevReadMs == before.prevReadMs || prevReadMs == host.now);
        ASSERT_LE(prev.size(), std::max(before.prev.size(), n));
        for (std::size_t i = 0; i < prev.size(); ++i) {
            const bool fromNew = i < n && sameRow(prev[i], s[i]);
            ASSERT_TRUE(fromNew || failed || i >= n) << "position " << i << " not taken from the sample";
            const bool fromOld = !fromNew && i < before.prev.size() && sameRow(prev[i], before.prev[i]);
            ASSERT_TRUE(fromOld || fromNew) << "torn previous sample at " << i;
        }
    }

    // A good tick adds a row, or rebuilds the table with the sample's headers.
    void checkGoodShape(const BeforeTick &before, bool rebuilt)
    {
        const TMIBIfArray &s = source.delivered;
        const std::size_t n = s.size();
        ASSERT_EQ(table.colCount(), static_cast<int>(n) + 1);
        ASSERT_EQ(table.rowCount(), rebuilt ? 2 : before.rows + 1);
        ASSERT_EQ(table.fixedRows(), 1);
        ASSERT_EQ(table.row(), host.scroll ? table.rowCount() - 1 : rebuilt ? 1 : std::max(before.row, 1));
        ASSERT_EQ(prev.size(), std::max(before.prev.size(), n));
        if (rebuilt) {
            ASSERT_EQ(table.cell(0, 0), "Time");
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_EQ(table.cell(static_cast<int>(i) + 1, 0), expectedHeader(s[i]));
        }
    }

    // The new row: the time of day and each interface's rates since the
    // previous sample (none for an interface new at its position).
    void checkNewestRow(const BeforeTick &before)
    {
        const TMIBIfArray &s = source.delivered;
        const int row = table.rowCount() - 1;
        ASSERT_EQ(table.cell(0, row), expectedTime(host.seconds));
        for (std::size_t i = 0; i < s.size(); ++i) {
            const MIB_IFROW &old = i < before.prev.size() ? before.prev[i] : s[i];
            ASSERT_EQ(shown(table, static_cast<int>(i) + 1, row),
                      expectedRates(s[i].dwInUcastPkts - old.dwInUcastPkts,
                                    s[i].dwOutUcastPkts - old.dwOutUcastPkts,
                                    elapsedMs(before.prevReadMs, host.now)))
                << "column " << i + 1;
        }
    }

    void checkKeptCells()
    {
        for (const KeptCell &k : kept)
            ASSERT_EQ(shown(table, k.col, k.row), k.text) << "row " << k.row << " changed";
    }

    // Up to eight cells of the new row to check on later ticks, and now and
    // then one of them replaced.
    void keepACell()
    {
        const int row = table.rowCount() - 1;
        if (kept.size() < 8 || source.chance(0.01)) {
            const int col = static_cast<int>(source.below(source.delivered.size() + 1));
            KeptCell k{col, row, shown(table, col, row)};
            if (kept.size() < 8)
                kept.push_back(std::move(k));
            else
                kept[source.below(kept.size())] = std::move(k);
        }
    }
};

constexpr std::uint64_t DefaultTicks = 10000000;

TEST_F(Soak, ScriptedSourceFailuresAndClears)
{
    const std::uint64_t total = envNumber("ZELVO_SOAK_TICKS", DefaultTicks);
    static constexpr Step steps[] = {Step::Read, Step::Time, Step::Clock, Step::AutoScroll,
                                     Step::OutOfMemory};
    source.resize(source.randomCount());
    // What the process holds must stay within the table's storage now plus
    // the test's own vectors of at most a few hundred interfaces.
    [[maybe_unused]] const std::size_t baseline = heldBytes();
    while (ticks < total) {
        // Between ticks: the interfaces change, the user clears.
        if (source.chance(0.002))
            source.resize(source.randomCount());
        if (source.chance(0.003) && source.interfaces.size() > 1)
            std::shuffle(source.interfaces.begin(), source.interfaces.end(), source.rng);
        if (source.chance(0.0005)) {
            clearTrafficTable(table);
            ++clears;
            kept.clear();
            ASSERT_EQ(table.rowCount(), 1);
            ASSERT_EQ(table.fixedRows(), 0);
        }
        source.advance();
        host.scroll = !source.chance(0.1);
        host.elapsed = nextGap();
        host.seconds = static_cast<int>(source.below(86400));
        Step failAt = Step::None;
        long allocFault = 0;
        if (source.chance(0.01)) {
            failAt = steps[source.below(std::size(steps))];
            if (failAt == Step::OutOfMemory)
                allocFault = 1 + static_cast<long>(source.below(12));
        }
        tickAndCheck(failAt, allocFault, source.chance(0.5));
        if (HasFatalFailure())
            return;
#ifndef ZELVO_SANITIZED
        if (ticks % 65536 == 0) {
            const long grown = static_cast<long>(heldBytes()) - static_cast<long>(baseline);
            ASSERT_LE(grown, static_cast<long>(table.storageBytes()) + (2l << 20))
                << "seed " << seed << ", tick " << ticks;
        }
#endif
    }
    EXPECT_GT(goodTicks, total / 2);
    EXPECT_GT(rebuilds, 10u);
}

// One long run of good ticks: what each row adds to the resident size.
TEST_F(Soak, ResidentGrowthPerRowWithinTheBound)
{
#ifdef ZELVO_SANITIZED
    GTEST_SKIP() << "resident size under the sanitizers includes their shadow memory";
#endif
    constexpr std::size_t Interfaces = 16;
    const std::uint64_t rows =
        std::min<std::uint64_t>(envNumber("ZELVO_SOAK_TICKS", DefaultTicks) / 4, 500000);
    source.oddReadings = 0;
    source.resize(Interfaces);
    tickAndCheck(Step::None, 0, false);
    const long before = residentBytes();
    for (std::uint64_t t = 1; t < rows; ++t) {
        source.advance();
        tickAndCheck(Step::None, 0, false);
        if (HasFatalFailure())
            return;
    }
    const long grown = residentBytes() - before;
    const std::size_t dataRows = static_cast<std::size_t>(table.rowCount() - 1);
    std::printf("%zu rows of %zu interfaces: %ld bytes resident, %.1f per row (bound %zu)\n", dataRows,
                Interfaces, grown, static_cast<double>(grown) / static_cast<double>(dataRows),
                rowBound(Interfaces));
    EXPECT_LE(static_cast<std::size_t>(std::max(grown, 0l)), dataRows * rowBound(Interfaces));
    EXPECT_LE(table.storageBytes(), dataRows * rowBound(Interfaces));
    clearTrafficTable(table);
    EXPECT_EQ(table.storageBytes(), 0u);
}

} // namespace
