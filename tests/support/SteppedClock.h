#pragma once
// A clock for a window that a test ticks by hand: each reading of it is a
// second after the one before, however fast the test ticks, so that every
// row's rates are its counters' rises a second.

#include <cstdint>

inline std::uint64_t secondsApart()
{
    static std::uint64_t now = 0;
    return now += 1000;
}
