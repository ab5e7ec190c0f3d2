#include "table/UdpTotals.h"

#include "table/ColumnTotals.h"

namespace {

constexpr UdpCounter Losses[] = {UdpNoPorts, UdpInErrors, UdpRcvbufErrors, UdpSndbufErrors, UdpInCsumErrors};

bool sameCountersKept(const UdpStatistics &a, const UdpStatistics &b)
{
    return a.counterBits == b.counterBits && a.family[UdpIpv4].known == b.family[UdpIpv4].known &&
           a.family[UdpIpv6].known == b.family[UdpIpv6].known;
}

} // namespace

void UdpTotals::setBaseline(bool read)
{
    if (read)
        m_previous = 1 - m_previous;
    m_havePrevious = read;
}

// Counters the system does not keep read 0 every time, and rise by nothing.
template <typename Counter> void UdpTotals::addRises(const UdpStatistics &now, int row)
{
    const UdpStatistics &before = previous();
    for (int f = 0; f < UdpFamilyCount; ++f)
        for (int c = 0; c < UdpCounterCount; ++c) {
            const std::uint64_t r = counterRise(static_cast<Counter>(now.family[f].value[c]),
                                                static_cast<Counter>(before.family[f].value[c]));
            m_rose[f][c] += r;
            if (r)
                m_lastRiseRow[c] = row;
        }
}

void UdpTotals::add(bool read, int row, std::uint32_t intervalMs)
{
    if (row == 1) {
        m_rose = {};
        m_lastRiseRow = {};
        m_spanMs = 0;
    }
    m_spanMs += intervalMs;
    m_available = read;
    if (!read)
        return;
    const UdpStatistics &now = nextReading();
    // A reading that keeps other counters than the one before (the system
    // changed under the program) starts from itself.
    if (m_havePrevious && sameCountersKept(now, previous())) {
        if (now.counterBits == 32)
            addRises<std::uint32_t>(now, row);
        else
            addRises<std::uint64_t>(now, row);
    }
    m_previous = 1 - m_previous;
    m_havePrevious = true;
}

bool UdpTotals::anyLoss() const
{
    for (UdpCounter c : Losses)
        if (rose(c))
            return true;
    return false;
}
