// A million ticks against a scripted source of 8 interfaces and the host's
// UDP counters: what a row costs in memory, and whether a tick costs the same
// at row 10 and at row 1,000,000.

#include "table/TrafficTick.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <vector>

namespace {

// The second field of statm counts resident pages, turned into bytes at 4096 each: 1000 pages give
// 4,096,000. If the file can't be read, both fields stay 0 and so does the result.
long residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4096;
}

// Source and view in one object, so that the clock moves only when a sample is read and the run
// never waits for real time.
struct ScriptedHost : SampleSource, TableView {
    TMIBIfArray sample;
    std::uint64_t nowMs = 0;
    explicit ScriptedHost(int interfaces) : sample(static_cast<std::size_t>(interfaces))
    {
        for (std::size_t i = 0; i < sample.size(); ++i)
            std::snprintf(reinterpret_cast<char *>(sample[i].bDescr), MAXLEN_IFDESCR, "veth%zu", i);
    }
    void readSample(TMIBIfArray &s) override
    {
        nowMs += 100;
        for (std::size_t i = 0; i < sample.size(); ++i) {
            // The counters carry on from the previous read. The fastest grows by 1007, so a
            // million reads reach about 1.007 billion, well below where a 32-bit DWORD wraps.
            sample[i].dwInUcastPkts += 1000 + static_cast<DWORD>(i);
            sample[i].dwOutUcastPkts += 500 + static_cast<DWORD>(i);
        }
        s = sample;
    }
    // Datagrams in and out every tick, as on a busy host, and now and then
    // one for a closed port.
    std::uint64_t datagrams = 0;
    bool readUdpStatistics(UdpStatistics &s) override
    {
        datagrams += 900;
        // Sets the lowest UdpCounterCount bits, marking every counter of both families as known,
        // though only three IPv4 values are filled in here.
        s.family[UdpIpv4].known = s.family[UdpIpv6].known = (1u << UdpCounterCount) - 1;
        s.family[UdpIpv4].value[UdpInDatagrams] = datagrams;
        s.family[UdpIpv4].value[UdpOutDatagrams] = datagrams;
        // Integer division makes this rise by one every 1024 calls: 0 up to call 1023, 1 at call
        // 1024.
        s.family[UdpIpv4].value[UdpNoPorts] = datagrams / (900 * 1024);
        return true;
    }
    bool autoScroll() const override { return true; }
    std::uint64_t clockMs() const override { return nowMs; }
    // A fixed 12:34:56 (12 * 3600 + 34 * 60 + 56).
    int secondsOfDay() const override { return 45296; }
};

// The thread's own CPU time: what the tick costs, page faults included,
// without the time the shared machine gave to other processes.
double threadMicros()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Takes a copy because nth_element reorders it. The input must not be empty; with 1001 values,
// index 500 is the exact middle.
double median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

} // namespace

int main()
{
    constexpr int Interfaces = 8;
    constexpr int Ticks = 1000000;
    constexpr int Window = 1001;
    constexpr int MaxWindow = 100000;

    TrafficTable table;
    TMIBIfArray prev;
    UdpTotals udp;
    std::uint64_t prevReadMs = 0;
    ScriptedHost host(Interfaces);
    std::vector<double> early, late, last, lastWall;
    last.reserve(MaxWindow);
    lastWall.reserve(MaxWindow);

    // One update before the baseline keeps first-use allocations out of the growth per row.
    updateTrafficTable(table, prev, prevReadMs, udp, host, host);
    const long before = residentBytes();
    const int rowsBefore = table.rowCount();
    using Clock = std::chrono::steady_clock;
    for (int t = 1; t < Ticks; ++t) {
        // The CPU readings enclose the wall readings, so the CPU figure also carries the cost of
        // two steady_clock calls.
        const double cpuStart = threadMicros();
        const auto start = Clock::now();
        updateTrafficTable(table, prev, prevReadMs, udp, host, host);
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        const double cpu = threadMicros() - cpuStart;
        const int rows = table.rowCount() - 1;
        if (rows >= 10 && rows < 10 + Window)
            early.push_back(us);
        // Ticks 998,999 to 999,999, which is 1001 samples.
        if (t >= Ticks - Window)
            late.push_back(us);
        if (t >= Ticks - MaxWindow) {
            last.push_back(cpu);
            lastWall.push_back(us);
        }
    }
    const long grown = residentBytes() - before;
    const int rows = table.rowCount() - rowsBefore;
    // Ends with status 1 and prints no figures unless the newest row has rates at index 8 and the
    // closed-port counter rose.
    if (!table.rates(8, table.rowCount() - 1) || udp.rose(UdpNoPorts) == 0)
        return 1;

    std::printf("rows: %d, interfaces: %d, goal bytes per row: %d\n", rows, Interfaces, 8 * Interfaces + 16);
    std::printf("tick max wall us over the last 100000 ticks (other processes' time included): %.1f\n",
                *std::max_element(lastWall.begin(), lastWall.end()));
    std::printf("bytes per row: %.1f\n", static_cast<double>(grown) / rows);
    // These medians are wall time, while the maximum below is CPU time.
    std::printf("tick median us at 10 rows / at 1000000 rows: %.3f / %.3f\n", median(early), median(late));
    std::printf("tick max us over the last 100000 ticks: %.1f\n",
                *std::max_element(last.begin(), last.end()));
}
