// The window rebuilds its long time format when Windows announces changed
// regional settings, and only then: WM_SETTINGCHANGE with "intl", sent to the
// shown window as Windows' broadcast sends it. Runs on Qt's windows platform
// (run_on_display.sh gives Wine a display).

#include "myForm.h"
#include "platform/forms/Application.h"

#include <windows.h>

#include <QApplication>
#include <gtest/gtest.h>
#include <string>

namespace {

DWORD noTable(MIB_IFTABLE *, DWORD *, BOOL)
{
    return ERROR_NOT_SUPPORTED;
}

std::wstring userTimeFormat()
{
    wchar_t buffer[128] = {};
    GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STIMEFORMAT, buffer, 128);
    return buffer;
}

void announce(const QWidget &window, const wchar_t *area)
{
    const auto hwnd = reinterpret_cast<HWND>(window.winId());
    SendMessageW(hwnd, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(area));
    QApplication::processEvents();
}

TEST(RegionalSettings, IntlChangeRebuildsTheTimeFormat)
{
    const std::wstring saved = userTimeFormat();
    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, L"HH:mm:ss"));
    TForm1 form(noTable);
    form.show();
    constexpr int morning = 9 * 3600 + 8 * 60 + 7;
    EXPECT_EQ(form.Cells.timeFormat().format(morning), "09:08:07");

    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, L"H.mm.ss"));
    announce(form, L"Environment"); // another area: the format stays
    EXPECT_EQ(form.Cells.timeFormat().format(morning), "09:08:07");
    announce(form, L"intl");
    EXPECT_EQ(form.Cells.timeFormat().format(morning), "9.08.07");

    SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, saved.c_str());
}

} // namespace

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
