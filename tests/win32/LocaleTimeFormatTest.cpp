// The long time format read from Windows' own locale data, as Wine ships it,
// and read again after the user's regional settings change.

#include "platform/runtime/LongTimeFormat.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <string>

namespace {

constexpr int morning = 9 * 3600 + 8 * 60 + 7; // 09:08:07
constexpr int afternoon = 13 * 3600 + 5 * 60;  // 13:05:00

struct LocaleCase {
    const wchar_t *locale;
    const char *morning, *afternoon;
};

TEST(WindowsLongTimeFormat, LocalesWineKnows)
{
    const LocaleCase cases[] = {
        {L"en-US", "9:08:07 AM", "1:05:00 PM"},
        {L"de-DE", "09:08:07", "13:05:00"},
        // Greek designators, in UTF-8.
        {L"el-GR", "9:08:07 \xCF\x80.\xCE\xBC.", "1:05:00 \xCE\xBC.\xCE\xBC."},
        // The designator before the hour ("tt h:mm:ss").
        {L"ko-KR", "AM 9:08:07", "PM 1:05:00"},
    };
    for (const LocaleCase &c : cases) {
        const LongTimeFormat f = LongTimeFormat::fromLocaleName(c.locale);
        EXPECT_EQ(f.format(morning), c.morning) << static_cast<const void *>(c.locale);
        EXPECT_EQ(f.format(afternoon), c.afternoon) << static_cast<const void *>(c.locale);
    }
}

TEST(WindowsLongTimeFormat, UnknownLocaleGivesTheDefault)
{
    EXPECT_EQ(LongTimeFormat::fromLocaleName(L"xx-Unknown-Locale").format(afternoon), "13:05:00");
}

std::wstring userSetting(LCTYPE type)
{
    wchar_t buffer[128] = {};
    GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buffer, 128);
    return buffer;
}

// What the user changes in the regional settings, put back when the test ends.
class UserSettings : public ::testing::Test {
protected:
    void TearDown() override
    {
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, m_timeFormat.c_str());
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S1159, m_am.c_str());
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S2359, m_pm.c_str());
    }
    const std::wstring m_timeFormat = userSetting(LOCALE_STIMEFORMAT);
    const std::wstring m_am = userSetting(LOCALE_S1159);
    const std::wstring m_pm = userSetting(LOCALE_S2359);
};

TEST_F(UserSettings, EachReadingSeesTheSettingsOfThatMoment)
{
    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, L"HH.mm.ss"));
    EXPECT_EQ(LongTimeFormat::fromLocale().format(morning), "09.08.07");

    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, L"tt h-mm-ss"));
    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S2359, L"pm"));
    EXPECT_EQ(LongTimeFormat::fromLocale().format(afternoon), "pm 1-05-00");
}

} // namespace
