// The host's UDP totals as the tick keeps them, and the Time column's tip
// text made of them.

#include "table/ColumnPlot.h"
#include "table/TrafficTick.h"
#include "table/UdpFigures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One bit for each counter, all of them set. A counter whose bit is clear is one the system
// doesn't keep, which differs from one that reads 0.
constexpr std::uint32_t LinuxKeeps = (1u << UdpCounterCount) - 1;
constexpr std::uint32_t WindowsKeeps =
    1u << UdpInDatagrams | 1u << UdpNoPorts | 1u << UdpInErrors | 1u << UdpOutDatagrams;

// A reading of IPv4 (and IPv6 with the same counters kept), as Linux gives it
// unless counterBits says otherwise.
struct Reading {
    UdpFamilyCounters::Counts ipv4{}, ipv6{};
    std::uint32_t known = LinuxKeeps;
    int counterBits = 64;
    bool hasIpv6 = true;

    UdpStatistics statistics() const
    {
        UdpStatistics s;
        // The families go in the order IPv4, IPv6. A host without IPv6 is shown by an empty mask,
        // not by zero counts.
        s.family = {UdpFamilyCounters{ipv4, known}, UdpFamilyCounters{ipv6, hasIpv6 ? known : 0}};
        s.counterBits = counterBits;
        return s;
    }
};

UdpFamilyCounters::Counts noPorts(std::uint64_t n)
{
    UdpFamilyCounters::Counts c{};
    c[UdpNoPorts] = n;
    return c;
}

// Scripted interface rows (one interface, read 500 ms apart) and UDP
// readings; nullopt is a failed reading. A tick can be made to fail.
struct Host : SampleSource, TableView {
    std::deque<std::optional<Reading>> readings;
    bool failTick = false;
    int seconds = 12 * 3600;
    std::uint64_t now = 0;

    void readSample(TMIBIfArray &sample) override
    {
        now += 500;
        MIB_IFROW row{};
        std::memcpy(row.bDescr, "eth0", 4);
        sample = {row};
    }
    // A failed reading leaves s untouched and returns false. The queue must hold an entry for each
    // call, as front() on an empty deque is undefined; tick() pushes one before each update.
    bool readUdpStatistics(UdpStatistics &s) override
    {
        const std::optional<Reading> r = readings.front();
        readings.pop_front();
        if (r)
            s = r->statistics();
        return r.has_value();
    }
    bool autoScroll() const override { return true; }
    std::uint64_t clockMs() const override { return now; }
    int secondsOfDay() const override
    {
        // The failure is thrown from the time of day, one of the calls an update makes to its
        // view.
        if (failTick)
            throw std::runtime_error("scripted failure");
        return seconds;
    }
};

enum class Before { Nothing, Clear, Rebuild, FailedTick };

struct Ticked {
    TrafficTable table;
    TMIBIfArray prev;
    std::uint64_t prevReadMs = 0;
    UdpTotals udp;
    Host host;

    explicit Ticked(const Reading &baseline = {})
    {
        // The baseline is written into the slot for the next reading and then accepted. The first
        // row's rise is counted from it, so with the default of zeros that rise is the first
        // reading itself.
        udp.nextReading() = baseline.statistics();
        udp.setBaseline(true);
    }
    void tick(std::optional<Reading> r, Before before = Before::Nothing)
    {
        if (before == Before::Clear)
            clearTrafficTable(table);
        // One interface needs two columns, so a count of five doesn't match and forces the
        // rebuild.
        if (before == Before::Rebuild)
            table.setColCount(5); // the next sample's one interface builds the columns anew
        if (before == Before::FailedTick) {
            host.failTick = true;
            // The failing tick and the good one after it get the same reading, so the total is the
            // rise since the last good row, 9 - 5 = 4, however far the failing tick got.
            host.readings.push_back(r);
            updateTrafficTable(table, prev, prevReadMs, udp, host, host);
            host.failTick = false;
        }
        host.readings.push_back(r);
        updateTrafficTable(table, prev, prevReadMs, udp, host, host);
        // The time of day moves on 1 s a call while the clock moves 500 ms a reading, so the times
        // shown can't be mistaken for the span.
        host.seconds += 1;
    }
};

TEST(UdpTotals, RiseSinceTheRowsBegan)
{
    // Readings of 5, 12 and 12 add 5 + 7 + 0 = 12, last risen in row 2. Readings of 100, 40 and 45
    // add 100 + 0 + 5 = 105. For the 32-bit counter the first reading adds nothing, and the step
    // from 0xFFFFFFF0 to 0x10 adds 0x20.
    const struct {
        const char *what;
        std::vector<std::pair<Before, std::optional<Reading>>> ticks;
        std::uint64_t noPorts; // IPv4's
        int lastRiseRow;
        // False after a failed reading, though the rise counted so far is kept. The next good
        // reading makes it true again and adds what was missed.
        bool available;
    } cases[] = {
        {"rises add up, the first row's from the baseline",
         {{Before::Nothing, Reading{noPorts(5)}},
          {Before::Nothing, Reading{noPorts(12)}},
          {Before::Nothing, Reading{noPorts(12)}}},
         12,
         2,
         true},
        {"a counter that went backwards adds nothing",
         {{Before::Nothing, Reading{noPorts(100)}},
          {Before::Nothing, Reading{noPorts(40)}},
          {Before::Nothing, Reading{noPorts(45)}}},
         105,
         3,
         true},
        {"a 32-bit counter that wrapped rose by the difference modulo 2^32",
         {{Before::Nothing, Reading{noPorts(0xFFFFFFF0), {}, WindowsKeeps, 32}},
          {Before::Nothing, Reading{noPorts(0x10), {}, WindowsKeeps, 32}}},
         0x20,
         2,
         true},
        {"a clear starts again",
         {{Before::Nothing, Reading{noPorts(5)}}, {Before::Clear, Reading{noPorts(9)}}},
         4,
         1,
         true},
        {"a rebuild starts again",
         {{Before::Nothing, Reading{noPorts(5)}}, {Before::Rebuild, Reading{noPorts(9)}}},
         4,
         1,
         true},
        {"a failed tick starts again",
         {{Before::Nothing, Reading{noPorts(5)}}, {Before::FailedTick, Reading{noPorts(9)}}},
         4,
         1,
         true},
        {"a failed reading leaves the totals unavailable",
         {{Before::Nothing, Reading{noPorts(5)}}, {Before::Nothing, std::nullopt}},
         5,
         1,
         false},
        {"and the next one adds what rose meanwhile",
         {{Before::Nothing, Reading{noPorts(5)}},
          {Before::Nothing, std::nullopt},
          {Before::Nothing, Reading{noPorts(9)}}},
         9,
         3,
         true},
        {"a counter the system does not keep adds nothing",
         {{Before::Nothing, Reading{noPorts(5), {}, LinuxKeeps & ~(1u << UdpNoPorts)}}},
         0,
         0,
         true},
    };
    for (const auto &c : cases) {
        Ticked t;
        for (const auto &[before, reading] : c.ticks)
            t.tick(reading, before);
        EXPECT_EQ(t.udp.rose(UdpIpv4, UdpNoPorts), c.noPorts) << c.what;
        EXPECT_EQ(t.udp.lastRiseRow(UdpNoPorts), c.lastRiseRow) << c.what;
        EXPECT_EQ(t.udp.available(), c.available) << c.what;
        // The time the rows span, 500 ms a row; a row after a failed tick
        // covers that tick's time too.
        EXPECT_EQ(t.udp.spanMs(), columnFigures(t.table, 1).spanMs) << c.what;
    }
}

std::string joined(const UdpFigureLines &f)
{
    std::string text;
    // The line feed goes before each line but the first, so the text doesn't end with one.
    for (std::size_t i = 0; i < f.lines.size(); ++i)
        text += (i ? "\n" : "") + f.lines[i];
    return text;
}

Reading linux(std::uint64_t in4, std::uint64_t out4, std::uint64_t in6, std::uint64_t noPorts4,
              std::uint64_t rcvbuf4)
{
    Reading r;
    r.ipv4[UdpInDatagrams] = in4;
    r.ipv4[UdpOutDatagrams] = out4;
    r.ipv4[UdpNoPorts] = noPorts4;
    // Linux counts a datagram dropped for a full receive buffer among the receive errors as well,
    // so both counters get the same number.
    r.ipv4[UdpRcvbufErrors] = r.ipv4[UdpInErrors] = rcvbuf4;
    r.ipv6[UdpInDatagrams] = in6;
    return r;
}

TEST(UdpFigures, TheTipsLines)
{
    {
        SCOPED_TRACE("both kinds of loss, IPv4 and IPv6 apart where both counted");
        Ticked t;
        // The readings are running counts from a baseline of zero, so the totals equal the last
        // reading. Three rows of 500 ms span 1.5 s: 35 datagrams received are 23.3 a second, and
        // 220 sent are 147.
        t.tick(linux(10, 20, 0, 3, 0));   // 12:00:00
        t.tick(linux(30, 220, 5, 3, 40)); // 12:00:01
        // Nothing rises in this row. It extends the period to 12:00:02, while the losses keep the
        // times of the rows they last rose in.
        t.tick(linux(30, 220, 5, 3, 40)); // 12:00:02
        const UdpFigureLines f = udpFigures(t.udp, t.table);
        const std::string at0 = t.table.cell(0, 1), at1 = t.table.cell(0, 2), at2 = t.table.cell(0, 3);
        EXPECT_EQ(joined(f),
                  "UDP on this host, IPv4 and IPv6, from " + at0 + " to " + at2 +
                      "\n"
                      "Received: 35 datagrams (IPv4 30, IPv6 5), 23.3 per second\n"
                      "Sent: 220 datagrams (IPv4), 147 per second\n"
                      "No port: 3 (IPv4), the last at " +
                      at0 +
                      "\n"
                      "Receive buffer full: 40 (IPv4), the last at " +
                      at1 +
                      "; send buffer full: 0\n"
                      "Receive errors (full buffers and bad checksums included): 40 (IPv4), the last at " +
                      at1 + "; bad checksums: 0");
        // An index into the lines: the heading, received and sent come first, so the first line
        // about loss is number 3.
        EXPECT_EQ(f.firstLoss, 3u);
        EXPECT_TRUE(f.anyLoss);
    }
    {
        SCOPED_TRACE("nothing lost");
        Ticked t;
        t.tick(linux(10, 20, 0, 0, 0));
        const UdpFigureLines f = udpFigures(t.udp, t.table);
        EXPECT_EQ(f.lines.back(), "no UDP datagram lost");
        // With nothing lost, the index points at the line that says so, and anyLoss tells the two
        // cases apart.
        EXPECT_EQ(f.firstLoss, f.lines.size() - 1);
        EXPECT_FALSE(f.anyLoss);
    }
    {
        SCOPED_TRACE("a system that keeps four counters, 32 bits wide, on a host without IPv6");
        const Reading base{{}, {}, WindowsKeeps, 32, false};
        Ticked t(base);
        // A copy of the baseline with two receive errors added, so nothing else rises. With one
        // family the figures don't name it, and a counter that isn't kept reads "not counted"
        // instead of 0.
        Reading r = base;
        r.ipv4[UdpInErrors] = 2;
        t.tick(r);
        const UdpFigureLines f = udpFigures(t.udp, t.table);
        EXPECT_EQ(f.lines[0],
                  "UDP on this host, IPv4, from " + t.table.cell(0, 1) + " to " + t.table.cell(0, 1));
        EXPECT_EQ(f.lines[4], "Receive buffer full: not counted; send buffer full: not counted");
        EXPECT_EQ(f.lines[5], "Receive errors: 2, the last at " + t.table.cell(0, 1));
    }
    {
        SCOPED_TRACE("a failed reading: unavailable, never zeros");
        Ticked t;
        t.tick(std::nullopt);
        const UdpFigureLines f = udpFigures(t.udp, t.table);
        // Ends the test here if there is no line, because the next check reads the first one.
        ASSERT_EQ(f.lines.size(), 1u);
        EXPECT_EQ(f.lines[0],
                  "UDP on this host: the figures are unavailable, the system's statistics could not be read");
        EXPECT_FALSE(f.anyLoss);
    }
}

} // namespace
