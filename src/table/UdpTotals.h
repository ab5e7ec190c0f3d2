#pragma once
// What the host's UDP layer counted since the data rows began (the start,
// the last clear, a rebuild or a failed tick): running totals kept beside
// the table, as the interface columns' totals are, so that a row costs
// nothing more and the Time column's tip reads them whole.
//
// The tick reads into nextReading() and tells add() whether that reading
// succeeded. The first data row starts the totals again from nothing; what
// rose during that row counts, from the reading of the tick before (or the
// one taken at start).
// A failed reading adds nothing and leaves the previous one in place, so the
// next good reading adds what rose meanwhile.

#include "platform/udpstats/UdpStatistics.h"

#include <array>
#include <cstdint>

class UdpTotals {
public:
    // Where the next reading goes: the tick reads into it, then says with
    // setBaseline() or add() whether that reading succeeded. (The two
    // readings the totals compare live here, so a tick copies none.)
    UdpStatistics &nextReading() { return m_readings[1 - m_previous]; }

    // The next reading is the one the first row's rise is taken from (the
    // one at start); `read` false when it failed.
    void setBaseline(bool read);

    // Adds what rose from the previous reading to the next one (`read`
    // false: it failed), for data row `row`, whose interval is intervalMs.
    void add(bool read, int row, std::uint64_t intervalMs);

    // What counter c of family f rose by; and of both families together.
    std::uint64_t rose(UdpFamily f, UdpCounter c) const { return m_rose[f][c]; }
    std::uint64_t rose(UdpCounter c) const { return m_rose[UdpIpv4][c] + m_rose[UdpIpv6][c]; }
    // The last data row in which loss counter c rose, in either family; 0:
    // none (and for the datagrams received and sent, which are no losses).
    int lastRiseRow(UdpCounter c) const { return m_lastRiseRow[c]; }
    // The sum of the rows' intervals.
    std::uint64_t spanMs() const { return m_spanMs; }
    // Whether the system keeps counter c for family f, as the last good
    // reading said; a family it keeps nothing of is not on this host.
    bool keeps(UdpFamily f, UdpCounter c) const { return previous().family[f].keeps(c); }
    bool hasFamily(UdpFamily f) const { return previous().family[f].known != 0; }
    // False when the last reading failed, or none succeeded yet: the totals
    // do not say what the host counted.
    bool available() const { return m_available; }
    // Whether any datagram was counted as lost or in error.
    bool anyLoss() const;

private:
    template <typename Counter> void addRises(const UdpStatistics &now, int row);
    const UdpStatistics &previous() const { return m_readings[m_previous]; }

    std::array<UdpFamilyCounters::Counts, UdpFamilyCount> m_rose{};
    std::array<int, UdpCounterCount> m_lastRiseRow{};
    std::uint64_t m_spanMs = 0;
    std::array<UdpStatistics, 2> m_readings{};
    int m_previous = 0; // the index of the last good reading in m_readings
    bool m_havePrevious = false;
    bool m_available = false;
};
