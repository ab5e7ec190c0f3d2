#include "table/UdpTotals.h"

#include "table/ColumnTotals.h"

#include <cstring>

namespace {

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
// The losses are compared first, as one run of each family's counters: on
// most rows none moved.
template <typename Counter> void UdpTotals::addRises(const UdpStatistics &now, int row)
{
    const UdpStatistics &before = previous();
    constexpr std::size_t Losses = UdpCounterCount - UdpFirstLoss;
    for (int f = 0; f < UdpFamilyCount; ++f) {
        const auto &a = now.family[f].value, &b = before.family[f].value;
        auto &rose = m_rose[f];
        for (int c : {UdpInDatagrams, UdpOutDatagrams})
            rose[c] += riseUnlessReset(static_cast<Counter>(a[c]), static_cast<Counter>(b[c]));
        if (std::memcmp(&a[UdpFirstLoss], &b[UdpFirstLoss], Losses * sizeof a[0]) == 0)
            continue;
        for (int c = UdpFirstLoss; c < UdpCounterCount; ++c) {
            const std::uint64_t r = riseUnlessReset(static_cast<Counter>(a[c]), static_cast<Counter>(b[c]));
            rose[c] += r;
            if (r)
                m_lastRiseRow[c] = row;
        }
    }
}

void UdpTotals::add(bool read, int row, std::uint64_t intervalMs)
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
    for (int c = UdpFirstLoss; c < UdpCounterCount; ++c)
        if (rose(UdpCounter(c)))
            return true;
    return false;
}
