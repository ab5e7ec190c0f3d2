#pragma once
// What an interface column's counters of bytes, discards and errors rose by
// since its data rows began (the last clear, or the rebuild that made the
// column): running totals kept beside the table, one set per column, so that
// a row costs nothing more.

#include "platform/iphlpapi/IPHLPAPI.h"

#include <concepts>
#include <cstdint>
#include <limits>

struct ColumnTotals {
    std::uint64_t bytesIn = 0, bytesOut = 0;
    std::uint64_t discardsIn = 0, discardsOut = 0;
    std::uint64_t errorsIn = 0, errorsOut = 0;
    int lastRiseRow = 0; // the last data row in which any of the six rose; 0: none did

    bool anyLoss() const { return discardsIn || discardsOut || errorsIn || errorsOut; }
    bool operator==(const ColumnTotals &) const = default;
};

// How far a counter of 32 or 64 bits rose between two readings. A counter
// that wrapped rose by the difference modulo 2^bits; one that went backwards
// (a difference of 2^(bits-1) or more modulo 2^bits, as when its interface
// was reset) by nothing, unlike the packet rate's wrappingDelta
// (sampling/PacketRate.h), which reads it as wrapped.
template <std::unsigned_integral Counter> constexpr Counter riseUnlessReset(Counter current, Counter previous)
{
    const Counter delta = current - previous;
    return delta < (Counter{1} << (std::numeric_limits<Counter>::digits - 1)) ? delta : 0;
}

// Adds what the counters rose from `before` to `now`, read for data row `row`.
// (Inline: the tick runs it for every interface.)
inline void addRises(ColumnTotals &totals, const MIB_IFROW &now, const MIB_IFROW &before, int row)
{
    const std::uint32_t rises[] = {
        riseUnlessReset(now.dwInOctets, before.dwInOctets),
        riseUnlessReset(now.dwOutOctets, before.dwOutOctets),
        riseUnlessReset(now.dwInDiscards, before.dwInDiscards),
        riseUnlessReset(now.dwOutDiscards, before.dwOutDiscards),
        riseUnlessReset(now.dwInErrors, before.dwInErrors),
        riseUnlessReset(now.dwOutErrors, before.dwOutErrors),
    };
    totals.bytesIn += rises[0];
    totals.bytesOut += rises[1];
    totals.discardsIn += rises[2];
    totals.discardsOut += rises[3];
    totals.errorsIn += rises[4];
    totals.errorsOut += rises[5];
    if ((rises[0] | rises[1] | rises[2] | rises[3] | rises[4] | rises[5]) != 0)
        totals.lastRiseRow = row;
}
