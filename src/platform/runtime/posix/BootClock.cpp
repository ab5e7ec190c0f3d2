#include "platform/runtime/BootClock.h"

#include <ctime>

// A system without CLOCK_BOOTTIME has only the monotonic clock, which may
// stop while the machine sleeps.
#ifdef CLOCK_BOOTTIME
constexpr clockid_t Clock = CLOCK_BOOTTIME;
#else
constexpr clockid_t Clock = CLOCK_MONOTONIC;
#endif

std::uint64_t bootClockMs()
{
    timespec now{};
    clock_gettime(Clock, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}
