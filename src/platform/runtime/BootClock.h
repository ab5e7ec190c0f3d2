#pragma once
#include <cstdint>

// Milliseconds on a clock that never goes back and keeps counting while the
// machine is suspended, from an arbitrary start: the time between two
// readings is the time that really passed between them, sleep included.
// CLOCK_BOOTTIME on Linux; on Windows the interrupt time where the system has
// its precise reading, GetTickCount64 elsewhere.
std::uint64_t bootClockMs();
