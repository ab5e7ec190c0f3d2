#pragma once
#include <string>
#include <string_view>

// The user's long time format: the hour (with or without a leading zero, on a
// 12- or 24-hour clock), then minutes and seconds, joined by the locale's
// separator, with the AM/PM designator before or after on a 12-hour clock.
struct LongTimeFormat {
    bool leadingZero = true;
    bool twelveHour = false;
    bool designatorFirst = false;
    std::string separator = ":";
    std::string am = "AM";
    std::string pm = "PM";

    // Builds the format from a strftime pattern as glibc's T_FMT gives it
    // (which may be "%r" or "%T"), the 12-hour pattern that "%r" stands for,
    // and the designators.
    static LongTimeFormat fromPattern(std::string_view timePattern, std::string_view amPmPattern,
                                      std::string_view am, std::string_view pm);
    // The user's format, read again on every call, so that a caller told of
    // changed regional settings gets the new one. On Linux: the LC_TIME locale
    // of the environment, or the C locale's when that cannot be loaded
    // (posix/). On Windows: the user's regional settings (windows/).
    static LongTimeFormat fromLocale();
#ifdef _WIN32
    // The format of a Windows locale named as "de-DE", or of the user's
    // settings for LOCALE_NAME_USER_DEFAULT; the default format when the
    // locale is unknown.
    static LongTimeFormat fromLocaleName(const wchar_t *localeName);
#endif

    // secondsOfDay in 0 .. 86399.
    std::string format(int secondsOfDay) const;
    void appendTo(std::string &out, int secondsOfDay) const;
};
