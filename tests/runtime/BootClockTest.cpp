#include "platform/runtime/BootClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Steady = std::chrono::steady_clock;

std::int64_t msBetween(Steady::time_point a, Steady::time_point b)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count();
}

// The clock counts milliseconds as the steady clock does while the machine
// runs: each reading is taken between two steady ones, so the comparison
// holds however late the thread is scheduled. The slack is the coarsest step
// either Windows source takes (the clock interrupt, about 16 ms) and the
// millisecond each side truncates.
TEST(BootClock, CountsMillisecondsAndNeverGoesBack)
{
    constexpr std::int64_t Slack = 20;
    const auto a = Steady::now();
    const std::uint64_t first = bootClockMs();
    const auto b = Steady::now();
    std::uint64_t last = first;
    while (msBetween(b, Steady::now()) < 250) {
        const std::uint64_t now = bootClockMs();
        ASSERT_GE(now, last) << "the clock went back";
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto c = Steady::now();
    last = bootClockMs();
    const auto d = Steady::now();
    const auto elapsed = static_cast<std::int64_t>(last - first);
    EXPECT_GE(elapsed, msBetween(b, c) - Slack);
    EXPECT_LE(elapsed, msBetween(a, d) + Slack);
}

} // namespace
