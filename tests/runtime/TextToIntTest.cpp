/*
 * Runs textToInt over a table of texts, where nullopt means the whole text is refused, and checks
 * both ends of the range that isRefreshInterval accepts.
 */
#include "platform/runtime/TextToInt.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char *text;
    std::optional<std::int32_t> value;
};

TEST(TextToInt, Cases)
{
    // Decimal numbers must fit the signed range, but hexadecimal ones may fill all 32 bits and are
    // taken as a bit pattern, so $FFFFFFFF is -1. The lowest value is written as a difference
    // because 2147483648 does not fit an int.
    const Case cases[] = {
        {"250", 250},
        {"2", 2},
        {"99", 99},
        {"10000", 10000},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"500 ", std::nullopt}, // trailing blanks fail
        {"  500", 500},
        {"\t500", std::nullopt}, // only spaces are skipped
        {"$1F4", 500},
        {"0x1F4", 500},
        {"0X1f4", 500},
        {"x1f4", 500},
        {"X1F4", 500},
        {"-0", 0},
        {"+100", 100},
        {"+-1", std::nullopt},
        {"- 1", std::nullopt},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"-2147483648", -2147483647 - 1},
        {"-2147483649", std::nullopt},
        {"$FFFFFFFF", -1},
        {"0x100000000", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"-$10", -16},
        {"1e3", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(textToInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(TextToInt, RefreshIntervalBoundsAreInclusive)
{
    EXPECT_FALSE(isRefreshInterval(99));
    EXPECT_TRUE(isRefreshInterval(100));
    EXPECT_TRUE(isRefreshInterval(10000));
    EXPECT_FALSE(isRefreshInterval(10001));
}

} // namespace
