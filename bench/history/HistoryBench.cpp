// What a week of rows costs: 16 interfaces ticked at 100 ms on three traces,
// measured at 10^5, 10^6 and 10^7 rows.
//   idle:  2 interfaces busy (50 to 70 packets an interval each way), 14 silent;
//   mixed: 4 busy, 12 mostly idle (one packet in about one interval of 50);
//   worst: every delta a random 32-bit value.
// At each size: the table's bytes per row, the resident growth per row, a
// header tip's update (its plot of 320 pixels and its figures), and copying
// every row as the clipboard gets it (its time, and the most resident memory
// it took beside the table, as a multiple of the text), and what the grid's
// paint of a maximised window reads (60 rows of every interface) from packed
// rows and from the block being filled; from 10^6 rows on,
// the tick's median at that size and at 10 rows taken in turns, tick by tick;
// then the tick's median at 10 rows and at the largest size and its worst
// over the last 100,000 ticks (those that pack a block apart too). The tip's
// update is timed also as the straightforward scan of every row computes it,
// in the same run. Prints "history TRACE NAME: VALUE" lines.
//
// Each trace runs in a process of its own, with the program's memory policy,
// so that what one trace freed is not what the next grows into. The copy's
// text goes into pages of its own, handed back after it, as a text above the
// policy's mapping threshold is; so the resident growth stays the rows'.
//
// HISTORY_ROWS (10000000) sets the largest size; HISTORY_COPY_MAX_MB (2000)
// skips a copy whose text would be larger than that; HISTORY_TRACES (all)
// names the traces to run, as "idle,mixed".

#include "platform/runtime/MemoryPolicy.h"
#include "support/PlotReference.h"
#include "table/ColumnPlot.h"
#include "table/TableText.h"
#include "table/TrafficTick.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int Interfaces = 16;
constexpr int TipWidth = 320;

// kB from a "Name: N kB" line of /proc/self/status.
long statusBytes(const char *name)
{
    std::ifstream status("/proc/self/status");
    const std::size_t n = std::strlen(name);
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, n, name) == 0 && line[n] == ':')
            return std::strtol(line.c_str() + n + 1, nullptr, 10) * 1024;
    }
    return 0;
}

long residentBytes()
{
    return statusBytes("VmRSS");
}

// The peak resident size starts again from the resident size now.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double threadMicros()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

enum class Trace { Idle, Mixed, Worst };

struct TraceHost : SampleSource, TableView {
    Trace trace;
    TMIBIfArray sample{Interfaces};
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    std::uint64_t ticks = 0;

    explicit TraceHost(Trace t) : trace(t)
    {
        for (std::size_t i = 0; i < sample.size(); ++i)
            std::snprintf(reinterpret_cast<char *>(sample[i].bDescr), MAXLEN_IFDESCR, "veth%zu", i);
    }
    std::uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<std::uint32_t>(state >> 16);
    }
    // Packets in one interval of interface i, one direction.
    std::uint32_t packets(std::size_t i)
    {
        const std::size_t busy = trace == Trace::Idle ? 2 : 4;
        if (trace == Trace::Worst)
            return next();
        if (i < busy)
            return 50 + next() % 21;
        if (trace == Trace::Mixed)
            return next() % 50 == 0;
        return 0;
    }
    void readSample(TMIBIfArray &s) override
    {
        ++ticks;
        for (std::size_t i = 0; i < sample.size(); ++i) {
            sample[i].dwInUcastPkts += packets(i);
            sample[i].dwOutUcastPkts += packets(i);
        }
        s = sample;
    }
    bool autoScroll() const override { return true; }
    std::uint64_t clockMs() const override { return std::uint64_t{ticks} * 100; } // 100 ms apart
    int secondsOfDay() const override { return static_cast<int>((8 * 3600 + ticks / 10) % 86400); }
};

void print(const char *trace, const std::string &name, double value, const char *format = "%.3f")
{
    std::printf("history %s %s: ", trace, name.c_str());
    std::printf(format, value);
    std::printf("\n");
}

// A tip's update for column col: what it computes when it opens or follows,
// from the table's summaries or by the straightforward scan.
double tipMillis(const TrafficTable &table, int col, bool scan)
{
    const double t0 = threadMicros();
    const std::vector<PlotSpan> spans =
        scan ? reference::plotSpans(table, col, TipWidth) : plotSpans(table, col, TipWidth);
    const ColumnFigures figures = scan ? reference::columnFigures(table, col) : columnFigures(table, col);
    const double ms = (threadMicros() - t0) / 1000;
    if (spans.empty() || figures.rows != table.rowCount() - 1)
        std::abort();
    return ms;
}

// What the grid's paint of a maximised window reads of the table: the rates
// of 60 rows of every interface, from `first` on, 50 times over; in us per
// paint.
double visibleReadMicros(const TrafficTable &table, int first)
{
    constexpr int VisibleRows = 60, Paints = 50;
    std::uint64_t sum = 0;
    const double t0 = threadMicros();
    for (int paint = 0; paint < Paints; ++paint) {
        for (int row = first; row < first + VisibleRows; ++row) {
            for (int col = 1; col <= Interfaces; ++col) {
                const std::optional<CellRates> r = table.rates(col, row);
                sum += r ? r->in + r->out : 0;
            }
        }
    }
    const double us = (threadMicros() - t0) / Paints;
    if (sum == 42)
        std::printf(" ");
    return us;
}

// The visible rows read from packed blocks and from the block being filled,
// in turns.
void measureVisibleReads(const char *trace, const TrafficTable &table, const std::string &at)
{
    const int rows = table.rowCount() - 1;
    std::vector<double> packed, whole;
    std::uint64_t pick = 12345;
    for (int run = 0; run < 201; ++run) {
        pick = pick * 6364136223846793005ull + 1442695040888963407ull;
        const int filled = rows / TrafficTable::RowsPerBlock * TrafficTable::RowsPerBlock;
        packed.push_back(visibleReadMicros(table, 1 + static_cast<int>((pick >> 33) % (filled - 60))));
        whole.push_back(visibleReadMicros(table, rows - 59));
    }
    print(trace, "visible cells read us, packed rows" + at, median(packed));
    print(trace, "visible cells read us, whole-word rows" + at, median(whole));
}

void measureSize(const char *trace, const TrafficTable &table, long residentBefore, long copyMaxBytes)
{
    const int rows = table.rowCount() - 1;
    const std::string at = " at " + std::to_string(rows) + " rows";
    print(trace, "bytes per row" + at, static_cast<double>(table.storageBytes()) / rows, "%.2f");
    print(trace, "resident growth per row" + at, static_cast<double>(residentBytes() - residentBefore) / rows,
          "%.2f");

    std::vector<double> tip, scanned;
    for (int run = 0; run < 2 * Interfaces; ++run)
        tip.push_back(tipMillis(table, 1 + run % Interfaces, false));
    for (int run = 0; run < (rows > 1000000 ? 3 : 2 * Interfaces); ++run)
        scanned.push_back(tipMillis(table, 1 + run % Interfaces, true));
    print(trace, "tip update ms" + at, median(tip), "%.4f");
    print(trace, "tip update by the scan ms" + at, median(scanned), "%.4f");
    print(trace, "tip update / the scan" + at, median(tip) / median(scanned), "%.4f");
    measureVisibleReads(trace, table, at);

    const std::size_t bound = copyTextBound(table, CopyRows::All);
    if (static_cast<long>(bound / 1000000) > copyMaxBytes / 1000000) {
        std::printf("history %s copy%s: skipped, up to %.0f MB of text\n", trace, at.c_str(), bound / 1e6);
        return;
    }
    const long before = residentBytes();
    resetPeak();
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = threadMicros();
    // As the window does it: room for the bound, the text written once.
    void *pages = mmap(nullptr, copyTextBound(table, CopyRows::All), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        std::abort();
    adviseHugePages(pages, bound);
    const std::size_t size = writeCopyText(table, CopyRows::All, static_cast<char *>(pages));
    const double cpu = (threadMicros() - cpu0) / 1000;
    const double wall =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    const long peak = statusBytes("VmHWM") - before;
    munmap(pages, bound);
    print(trace, "copy text MB" + at, size / 1e6, "%.1f");
    print(trace, "copy ms" + at, wall, "%.1f");
    print(trace, "copy cpu ms" + at, cpu, "%.1f");
    print(trace, "copy peak memory / text" + at, static_cast<double>(peak) / size, "%.2f");
}

// A table ticked as the window ticks it, with its own trace.
struct Ticked {
    TrafficTable table;
    TMIBIfArray prev;
    std::uint64_t prevReadMs = 0;
    UdpTotals udp;
    TraceHost host;
    explicit Ticked(Trace kind) : host(kind) {}
    // The tick's wall time in us.
    double tick()
    {
        const auto start = std::chrono::steady_clock::now();
        updateTrafficTable(table, prev, prevReadMs, udp, host, host);
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    }
};

// The tick's median at 10 rows and at the size of `large`, taken in turns so
// that the machine's load weighs on both alike: each round ticks a fresh table
// from 10 rows and `large`, one tick each in turn; printed are the medians of
// the rounds' medians and of the rounds' ratios.
void tickInTurns(const char *trace, Trace kind, Ticked &large)
{
    constexpr int Rounds = 31, Ticks = 200;
    const std::string at = " at " + std::to_string(large.table.rowCount() - 1) + " rows";
    std::vector<double> few, many, ratios;
    for (int round = 0; round < Rounds; ++round) {
        Ticked small(kind);
        while (small.table.rowCount() - 1 < 10)
            small.tick();
        std::vector<double> a, b;
        for (int i = 0; i < Ticks; ++i) {
            a.push_back(small.tick());
            b.push_back(large.tick());
        }
        few.push_back(median(a));
        many.push_back(median(b));
        ratios.push_back(many.back() / few.back());
    }
    print(trace, "tick in turns median us at 10 rows, beside" + at, median(few));
    print(trace, "tick in turns median us" + at, median(many));
    print(trace, "tick in turns median" + at + " / at 10 rows", median(ratios));
}

void run(Trace kind, const char *trace, int maxRows, long copyMaxBytes)
{
    Ticked ticked(kind);
    TrafficTable &table = ticked.table;
    TMIBIfArray &prev = ticked.prev;
    std::uint64_t &prevReadMs = ticked.prevReadMs;
    UdpTotals &udp = ticked.udp;
    TraceHost &host = ticked.host;
    const long before = residentBytes();
    std::vector<double> early, late, lastCpu, packCpu;
    constexpr int Window = 1001, WorstWindow = 100000;
    using Clock = std::chrono::steady_clock;
    for (int size = 100000; size <= maxRows; size *= 10) {
        while (table.rowCount() - 1 < size) {
            const int rows = table.rowCount() - 1;
            const bool timed = (rows >= 10 && rows < 10 + Window) || rows >= size - Window ||
                               (size == maxRows && rows >= size - WorstWindow);
            if (!timed) {
                updateTrafficTable(table, prev, prevReadMs, udp, host, host);
                continue;
            }
            const double cpu0 = threadMicros();
            const auto start = Clock::now();
            updateTrafficTable(table, prev, prevReadMs, udp, host, host);
            const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            const double cpu = threadMicros() - cpu0;
            if (rows >= 10 && rows < 10 + Window)
                early.push_back(us);
            else if (rows >= size - Window)
                late.push_back(us);
            if (size == maxRows && rows >= size - WorstWindow)
                (rows % TrafficTable::RowsPerBlock == 0 ? packCpu : lastCpu).push_back(cpu);
        }
        print(trace, "tick median us at " + std::to_string(size) + " rows", median(late));
        late.clear();
        measureSize(trace, table, before, copyMaxBytes);
        if (size >= 1000000)
            tickInTurns(trace, kind, ticked);
    }
    print(trace, "tick median us at 10 rows", median(early));
    // The ticks that pack a block (their first row is the next block's) apart
    // from the others; and the worst of all.
    std::sort(lastCpu.begin(), lastCpu.end());
    std::sort(packCpu.begin(), packCpu.end());
    if (!lastCpu.empty())
        print(trace, "tick 99.99th percentile cpu us over the last 100000 ticks",
              lastCpu[lastCpu.size() * 9999 / 10000], "%.1f");
    if (!packCpu.empty()) {
        print(trace, "tick median cpu us of the ticks that pack a block, of the last 100000", median(packCpu),
              "%.1f");
        print(trace, "tick worst cpu us of the ticks that pack a block, of the last 100000", packCpu.back(),
              "%.1f");
    }
    print(trace, "tick worst cpu us over the last 100000 ticks",
          std::max(lastCpu.empty() ? 0 : lastCpu.back(), packCpu.empty() ? 0 : packCpu.back()), "%.1f");
}

} // namespace

int main()
{
    const char *rowsEnv = std::getenv("HISTORY_ROWS");
    const int maxRows = rowsEnv && *rowsEnv ? std::atoi(rowsEnv) : 10000000;
    const char *copyEnv = std::getenv("HISTORY_COPY_MAX_MB");
    const long copyMax = (copyEnv && *copyEnv ? std::atol(copyEnv) : 2000) * 1000000l;
    std::printf("history interfaces: %d, interval ms: 100, tip width: %d\n", Interfaces, TipWidth);
    keepFreedMemory();
    const struct {
        Trace kind;
        const char *name;
    } traces[] = {{Trace::Idle, "idle"}, {Trace::Mixed, "mixed"}, {Trace::Worst, "worst"}};
    const char *only = std::getenv("HISTORY_TRACES");
    int failed = 0;
    for (const auto &t : traces) {
        if (only && *only && !std::strstr(only, t.name))
            continue;
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            run(t.kind, t.name, maxRows, copyMax);
            std::fflush(stdout);
            _exit(0);
        }
        int status = 0;
        failed +=
            child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status);
    }
    return failed ? 1 : 0;
}
