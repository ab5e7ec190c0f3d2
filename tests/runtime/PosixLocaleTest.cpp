// The user's format as glibc reads it from the environment.

#include "platform/runtime/LongTimeFormat.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

TEST(LongTimeFormat, CLocaleIsTwentyFourHoursWithLeadingZero)
{
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(LongTimeFormat::fromLocale().format(4 * 3600 + 5 * 60 + 6), "04:05:06");
    unsetenv("LC_ALL");
}

} // namespace
