// What the window computes from a table of 1,000,000 rows and 8 interfaces
// when asked, never on a tick:
// - every row copied as the clipboard gets it: the time to build the text,
//   and the most memory it held at once beside the table, as a multiple of
//   the text's size;
// - a header tip's plot and figures for one column: the time, and the memory
//   it allocated. The table's own
// rows are calloc'd and so not counted; every other allocation goes through
// the operator new below. The text is written as the window writes it for
// the clipboard: its size first, then the bytes into one buffer of that size.

#include "table/ColumnPlot.h"
#include "table/TableText.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<std::size_t> g_live{0}, g_peak{0};

void counted(void *p)
{
    const std::size_t now = g_live += malloc_usable_size(p);
    std::size_t peak = g_peak;
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}

} // namespace

void *operator new(std::size_t n)
{
    void *p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    counted(p);
    return p;
}

void operator delete(void *p) noexcept
{
    if (!p)
        return;
    g_live -= malloc_usable_size(p);
    std::free(p); // NOLINT: allocated by std::malloc above
}

void operator delete(void *p, std::size_t) noexcept
{
    operator delete(p);
}

namespace {

double threadMillis()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

constexpr int Rows = 1000000;
constexpr int Interfaces = 8;

void fill(TrafficTable &table)
{
    table.setColCount(Interfaces + 1);
    table.setRowCount(Rows + 1);
    table.setFixedRows(1);
    table.setHeader(0, "Time");
    for (int col = 1; col <= Interfaces; ++col)
        table.setHeader(col, "veth" + std::to_string(col - 1));
    for (int row = 1; row <= Rows; ++row) {
        table.setTime(row, row % 86400);
        for (int col = 1; col <= Interfaces; ++col)
            table.setRates(col, row, static_cast<std::uint32_t>(row * 7 + col) % 5000, 100 + col, 100);
    }
}

} // namespace

int main()
{
    TrafficTable table;
    fill(table);

    std::vector<double> ms, cpuMs;
    double peakRatio = 0;
    std::size_t textBytes = 0;
    for (int run = 0; run < 5; ++run) {
        const std::size_t before = g_live;
        g_peak = before;
        const double cpu0 = threadMillis();
        const auto t0 = std::chrono::steady_clock::now();
        // As the window copies: a buffer of the bound's size, written once.
        char *bytes = static_cast<char *>(operator new(copyTextBound(table, CopyRows::All)));
        textBytes = writeCopyText(table, CopyRows::All, bytes);
        const auto t1 = std::chrono::steady_clock::now();
        cpuMs.push_back(threadMillis() - cpu0);
        operator delete(bytes);
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        peakRatio =
            std::max(peakRatio, static_cast<double>(g_peak - before) / static_cast<double>(textBytes));
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpuMs.begin(), cpuMs.end());
    std::printf("clipboard rows x interfaces: %d x %d\n", Rows, Interfaces);
    std::printf("clipboard text MB: %.1f\n", static_cast<double>(textBytes) / 1e6);
    std::printf("clipboard copy every row median ms: %.1f\n", ms[ms.size() / 2]);
    // Its own CPU time, page faults included, without what other processes took.
    std::printf("clipboard copy every row median cpu ms: %.1f\n", cpuMs[cpuMs.size() / 2]);
    std::printf("clipboard copy peak beside the table / text: %.2f\n", peakRatio);

    std::vector<double> plotMs;
    std::size_t plotBytes = 0;
    for (int run = 0; run < 9; ++run) {
        const std::size_t before = g_live;
        g_peak = before;
        const double cpu0 = threadMillis();
        const std::vector<PlotSpan> spans = plotSpans(table, 1 + run % Interfaces, 320);
        const ColumnFigures figures = columnFigures(table, 1 + run % Interfaces);
        plotMs.push_back(threadMillis() - cpu0);
        plotBytes = std::max(plotBytes, g_peak - before);
        if (spans.size() != 320 || figures.rows != Rows)
            return 1;
    }
    std::sort(plotMs.begin(), plotMs.end());
    std::printf("plot of one column, 320 pixels, median cpu ms: %.1f\n", plotMs[plotMs.size() / 2]);
    std::printf("plot of one column bytes allocated: %zu\n", plotBytes);
    return 0;
}
