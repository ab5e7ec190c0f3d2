#pragma once
// What the host's UDP layer counted since the data rows began (the start,
// the last clear, a rebuild or a failed tick): running totals kept beside
// the table, as the interface columns' totals are, so that a row costs
// nothing more and the Time column's tip reads them whole.
//
// The tick hands every reading to add(), a failed one as null. The first
// data row starts the totals again from nothing; what rose during that row
// counts, from the reading of the tick before (or the one taken at start).
// A failed reading adds nothing and leaves the previous one in place, so the
// next good reading adds what rose meanwhile.

#include "platform/udpstats/UdpStatistics.h"

#include <array>
#include <cstdint>

class UdpTotals {
public:
    // The reading the first row's rise is taken from (the one at start);
    // null when that reading failed.
    void setBaseline(const UdpStatistics *reading);

    // Adds what rose from the previous reading to `reading` (null: it failed),
    // for data row `row`, whose interval is intervalMs.
    void add(const UdpStatistics *reading, int row, std::uint64_t intervalMs);

    // What counter c of family f rose by; and of both families together.
    std::uint64_t rose(UdpFamily f, UdpCounter c) const { return m_rose[f][c]; }
    std::uint64_t rose(UdpCounter c) const { return m_rose[UdpIpv4][c] + m_rose[UdpIpv6][c]; }
    // The last data row in which counter c rose, in either family; 0: none.
    int lastRiseRow(UdpCounter c) const { return m_lastRiseRow[c]; }
    // The sum of the rows' intervals.
    std::uint64_t spanMs() const { return m_spanMs; }
    // Whether the system keeps counter c for family f, as the last good
    // reading said; a family it keeps nothing of is not on this host.
    bool keeps(UdpFamily f, UdpCounter c) const { return m_previous.family[f].keeps(c); }
    bool hasFamily(UdpFamily f) const { return m_previous.family[f].known != 0; }
    // False when the last reading failed, or none succeeded yet: the totals
    // do not say what the host counted.
    bool available() const { return m_available; }
    // Whether any datagram was counted as lost or in error.
    bool anyLoss() const;

private:
    std::array<UdpFamilyCounters::Counts, UdpFamilyCount> m_rose{};
    std::array<int, UdpCounterCount> m_lastRiseRow{};
    std::uint64_t m_spanMs = 0;
    UdpStatistics m_previous;
    bool m_havePrevious = false;
    bool m_available = false;
};
