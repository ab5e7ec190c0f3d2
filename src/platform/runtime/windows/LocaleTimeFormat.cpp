// The long time format of a Windows locale, from the locale's own fields:
// leading zero, 12 or 24 hours, where the designator goes, the separator and
// the two designators.

#include "platform/runtime/LongTimeFormat.h"

#include <windows.h>

#include <optional>

namespace {

// Reads one locale field as text. An empty field still has length 1 for its NUL and gives an empty
// string, so nullopt means only that the call failed.
std::optional<std::wstring> localeText(const wchar_t *localeName, LCTYPE type)
{
    wchar_t buffer[128];
    const int length = GetLocaleInfoEx(localeName, type, buffer, static_cast<int>(std::size(buffer)));
    if (length <= 0)
        return std::nullopt;
    return std::wstring(buffer, static_cast<std::size_t>(length - 1)); // without its NUL
}

std::string toUtf8(const std::wstring &text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    // The first call only measures, the second fills the string. With an explicit size no NUL is
    // converted, so the byte count is exactly the string's length.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), bytes, nullptr, nullptr);
    return out;
}

} // namespace

// Takes the fields directly, without going through a strftime pattern.
LongTimeFormat LongTimeFormat::fromLocaleName(const wchar_t *localeName)
{
    const auto leadingZero = localeText(localeName, LOCALE_ITLZERO);
    const auto clock = localeText(localeName, LOCALE_ITIME);
    const auto markPosition = localeText(localeName, LOCALE_ITIMEMARKPOSN);
    const auto separator = localeText(localeName, LOCALE_STIME);
    const auto am = localeText(localeName, LOCALE_S1159);
    const auto pm = localeText(localeName, LOCALE_S2359);
    LongTimeFormat f;
    // All or nothing: a single failed field gives the whole default format, never a mix of locale
    // and default values.
    if (!leadingZero || !clock || !markPosition || !separator || !am || !pm)
        return f;
    f.leadingZero = *leadingZero == L"1";
    // LOCALE_ITIME is "0" for the 12-hour clock and "1" for the 24-hour one.
    f.twelveHour = *clock == L"0";
    f.designatorFirst = *markPosition == L"1";
    f.separator = toUtf8(*separator);
    f.am = toUtf8(*am);
    f.pm = toUtf8(*pm);
    return f;
}

LongTimeFormat LongTimeFormat::fromLocale()
{
    return fromLocaleName(LOCALE_NAME_USER_DEFAULT);
}
