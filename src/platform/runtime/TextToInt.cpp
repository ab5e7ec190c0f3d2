/*
 * Turns text into a 32-bit integer in one pass from the left: blanks, sign, prefix, digits. The
 * prefix picks the base and the limit, and readDigits checks both, so textToInt only has to apply
 * the sign.
 */
#include "platform/runtime/TextToInt.h"

namespace {

// The magnitude of the digits in base 10 or 16, or nothing when a character is
// not a digit, there are none, or the value passes limit.
std::optional<std::uint64_t> readDigits(std::string_view digits, unsigned base, std::uint64_t limit)
{
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        const int d = base == 16 ? hexDigitValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (d < 0)
            return std::nullopt;
        // value is at most limit, here below 2^32, before each step, so the product cannot
        // overflow 64 bits before the check.
        value = value * base + static_cast<unsigned>(d);
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

std::size_t hexPrefix(std::string_view s)
{
    if (!s.empty() && (s[0] == '$' || s[0] == 'x' || s[0] == 'X'))
        return 1;
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
        return 2;
    return 0;
}

} // namespace

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::int32_t> textToInt(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (const std::size_t prefix = hexPrefix(text)) {
        const auto v = readDigits(text.substr(prefix), 16, 0xFFFFFFFFu);
        if (!v)
            return std::nullopt;
        // The sign negates modulo 2^32: "-$1" becomes 0xFFFFFFFF, which is -1.
        const auto bits = static_cast<std::uint32_t>(negative ? 0u - *v : *v);
        return static_cast<std::int32_t>(bits);
    }
    // The negative side reaches one further, so that "-2147483648" is accepted.
    const auto v = readDigits(text, 10, negative ? 2147483648u : 2147483647u);
    if (!v)
        return std::nullopt;
    // Negated in 64 bits because the magnitude 2147483648 does not fit in 32 signed bits.
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(*v))
                    : static_cast<std::int32_t>(*v);
}
