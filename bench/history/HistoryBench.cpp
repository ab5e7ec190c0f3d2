// What a week of rows costs: 16 interfaces ticked at 100 ms on three traces,
// measured at 10^5, 10^6 and 10^7 rows.
//   idle:  2 interfaces busy (50 to 70 packets an interval each way), 14 silent;
//   mixed: 4 busy, 12 mostly idle (one packet in about one interval of 50);
//   worst: every delta a random 32-bit value.
// At each size: the table's bytes per row, the resident growth per row, a
// header tip's update (its plot of 320 pixels and its figures), and copying
// every row as the clipboard gets it (its time, and the most resident memory
// it took beside the table, as a multiple of the text); then the tick's median
// at 10 rows and at the largest size and its worst over the last 100,000
// ticks. The tip's update is timed also as the straightforward scan of every
// row computes it, in the same run. Prints "history TRACE NAME: VALUE" lines.
//
// Each trace runs in a process of its own, with the program's memory policy,
// so that what one trace freed is not what the next grows into. The copy's
// text goes into pages of its own, handed back after it, as a text above the
// policy's mapping threshold is; so the resident growth stays the rows'.
//
// HISTORY_ROWS (10000000) sets the largest size; HISTORY_COPY_MAX_MB (2000)
// skips a copy whose text would be larger than that.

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

void run(Trace kind, const char *trace, int maxRows, long copyMaxBytes)
{
    TrafficTable table;
    TMIBIfArray prev;
    std::uint64_t prevReadMs = 0;
    UdpTotals udp;
    TraceHost host(kind);
    const long before = residentBytes();
    std::vector<double> early, late, lastCpu;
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
                lastCpu.push_back(cpu);
        }
        print(trace, "tick median us at " + std::to_string(size) + " rows", median(late));
        late.clear();
        measureSize(trace, table, before, copyMaxBytes);
    }
    print(trace, "tick median us at 10 rows", median(early));
    print(trace, "tick worst cpu us over the last 100000 ticks",
          lastCpu.empty() ? 0 : *std::max_element(lastCpu.begin(), lastCpu.end()), "%.1f");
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
    int failed = 0;
    for (const auto &t : traces) {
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
