#include "platform/runtime/LongTimeFormat.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase {
    const char *pattern; // T_FMT
    const char *amPm;    // T_FMT_AMPM
    const char *am, *pm;
    int seconds; // of the day
    const char *expected;
};

TEST(LongTimeFormat, LocalePatterns)
{
    const FormatCase cases[] = {
        {"%T", "%I:%M:%S %p", "AM", "PM", 3 * 3600 + 4 * 60 + 5, "03:04:05"}, // C, de_DE
        {"%H:%M:%S", "", "", "", 23 * 3600 + 59 * 60 + 59, "23:59:59"},
        {"%k:%M:%S", "", "", "", 7 * 3600 + 8 * 60 + 9, "7:08:09"},           // no leading zero
        {"%-H.%M.%S", "", "", "", 7 * 3600, "7.00.00"},                       // GNU flag, own separator
        {"%r", "%I:%M:%S %p", "AM", "PM", 13 * 3600 + 5 * 60, "01:05:00 PM"}, // en_US
        {"%r", "%I:%M:%S %p", "AM", "PM", 0, "12:00:00 AM"},                  // midnight is 12 AM
        {"%r", "%I:%M:%S %p", "AM", "PM", 12 * 3600, "12:00:00 PM"},          // noon is 12 PM
        {"%l:%M:%S %p", "", "am", "pm", 9 * 3600 + 30, "9:00:30 am"},
        {"%p %I:%M:%S", "", "AM", "PM", 15 * 3600, "PM 03:00:00"}, // designator first
        {"%I:%M:%S", "", "", "", 13 * 3600, "01:00:00"},           // 12-hour, no designators
    };
    for (const FormatCase &c : cases) {
        const LongTimeFormat f = LongTimeFormat::fromPattern(c.pattern, c.amPm, c.am, c.pm);
        EXPECT_EQ(f.format(c.seconds), c.expected) << c.pattern << " / " << c.amPm;
    }
}

} // namespace
