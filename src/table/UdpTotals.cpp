#include "table/UdpTotals.h"

#include "table/ColumnTotals.h"

namespace {

std::uint64_t rise(std::uint64_t now, std::uint64_t before, int counterBits)
{
    if (counterBits == 32)
        return riseUnlessReset(static_cast<std::uint32_t>(now), static_cast<std::uint32_t>(before));
    return riseUnlessReset(now, before);
}

constexpr UdpCounter Losses[] = {UdpNoPorts, UdpInErrors, UdpRcvbufErrors, UdpSndbufErrors, UdpInCsumErrors};

} // namespace

void UdpTotals::setBaseline(const UdpStatistics *reading)
{
    m_havePrevious = reading != nullptr;
    if (reading)
        m_previous = *reading;
}

void UdpTotals::add(const UdpStatistics *reading, int row, std::uint64_t intervalMs)
{
    if (row == 1) {
        m_rose = {};
        m_lastRiseRow = {};
        m_spanMs = 0;
    }
    m_spanMs += intervalMs;
    m_available = reading != nullptr;
    if (!reading)
        return;
    if (m_havePrevious) {
        for (int f = 0; f < UdpFamilyCount; ++f) {
            const UdpFamilyCounters &now = reading->family[f], &before = m_previous.family[f];
            for (int c = 0; c < UdpCounterCount; ++c) {
                // A counter this reading or the one before lacks rose by nothing.
                if (!now.keeps(UdpCounter(c)) || !before.keeps(UdpCounter(c)))
                    continue;
                const std::uint64_t r = rise(now.value[c], before.value[c], reading->counterBits);
                m_rose[f][c] += r;
                if (r)
                    m_lastRiseRow[c] = row;
            }
        }
    }
    m_previous = *reading;
    m_havePrevious = true;
}

bool UdpTotals::anyLoss() const
{
    for (UdpCounter c : Losses)
        if (rose(c))
            return true;
    return false;
}
