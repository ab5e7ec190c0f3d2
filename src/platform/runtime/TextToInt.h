#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// Reads a signed 32-bit integer: leading spaces, one optional sign, then
// decimal digits, or hexadecimal digits after "$", "x", "X", "0x" or "0X".
// A decimal value must lie in the signed 32-bit range; a hexadecimal one must
// fit in 32 bits and is taken as a two's complement pattern ("$FFFFFFFF" is
// -1). Anything else fails, trailing blanks and an empty text included.
std::optional<std::int32_t> textToInt(std::string_view text);

// The value of a hexadecimal digit of either case, or -1 for any other character.
int hexDigitValue(char c);

// The refresh intervals the edit box accepts, in milliseconds.
constexpr std::int32_t MinRefreshIntervalMs = 100;
constexpr std::int32_t MaxRefreshIntervalMs = 10000;
constexpr bool isRefreshInterval(std::int32_t ms)
{
    return ms >= MinRefreshIntervalMs && ms <= MaxRefreshIntervalMs;
}
