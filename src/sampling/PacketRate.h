#pragma once
#include <cstdint>

// How far a 32-bit counter advanced between two readings. The counter may
// wrap between them: the difference is modulo 2^32, so a counter that went
// backwards counts as wrapped (the packet rate keeps the platform's
// arithmetic). The column totals' riseUnlessReset (table/ColumnTotals.h)
// counts a counter that went backwards as reset instead.
constexpr std::uint32_t wrappingDelta(std::uint32_t current, std::uint32_t previous)
{
    return current - previous;
}

// Packets per second for a counter that advanced by delta (modulo 2^32) over
// intervalMs (at least 1). Scaled in 64 bits, so a burst of more than
// (2^32 - 1) / 1000 packets shows its true rate instead of a wrapped one.
constexpr std::uint64_t rateOfDelta(std::uint32_t delta, std::uint64_t intervalMs)
{
    return std::uint64_t{delta} * 1000u / intervalMs;
}

// The rate between two readings of a 32-bit counter taken intervalMs apart.
// The tick stores the two halves apart: wrappingDelta when a row is added (4
// bytes a cell), rateOfDelta when the cell is read.
constexpr std::uint64_t PacketRate(std::uint32_t current, std::uint32_t previous, std::uint32_t intervalMs)
{
    return rateOfDelta(wrappingDelta(current, previous), intervalMs);
}
