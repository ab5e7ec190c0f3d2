// The refresh interval's text conversion against a reference written apart
// from it: the digits are read by std::from_chars, the rest by hand from the
// accepted forms (leading spaces, one sign, decimal digits, or hexadecimal
// digits after "$", "x", "X", "0x" or "0X").

#include "platform/runtime/TextToInt.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

bool isDigitOf(char c, int base)
{
    if (c >= '0' && c <= '9')
        return true;
    return base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

std::optional<std::int32_t> reference(std::string_view s)
{
    std::size_t i = s.find_first_not_of(' ');
    if (i == std::string_view::npos)
        return std::nullopt;
    bool negative = false;
    if (s[i] == '+' || s[i] == '-')
        negative = s[i++] == '-';
    int base = 10;
    if (s.substr(i).starts_with("0x") || s.substr(i).starts_with("0X")) {
        base = 16;
        i += 2;
    } else if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        base = 16;
        ++i;
    }
    const std::string_view digits = s.substr(std::min(i, s.size()));
    if (digits.empty())
        return std::nullopt;
    for (char c : digits)
        if (!isDigitOf(c, base))
            return std::nullopt; // from_chars alone would take a leading '-'
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt; // more than 64 bits: out of every range
    if (base == 16) {
        if (magnitude > 0xFFFFFFFFull)
            return std::nullopt;
        const std::uint32_t bits = static_cast<std::uint32_t>(negative ? 0 - magnitude : magnitude);
        return static_cast<std::int32_t>(bits);
    }
    const std::int64_t value =
        negative ? -static_cast<std::int64_t>(std::min<std::uint64_t>(magnitude, 1ull << 40))
                 : static_cast<std::int64_t>(std::min<std::uint64_t>(magnitude, 1ull << 40));
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const std::optional<std::int32_t> got = textToInt(text);
    const std::optional<std::int32_t> want = reference(text);
    if (got != want) {
        std::fprintf(stderr, "textToInt(\"%s\") = %s, reference %s\n", std::string(text).c_str(),
                     got ? std::to_string(*got).c_str() : "failure",
                     want ? std::to_string(*want).c_str() : "failure");
        std::abort();
    }
    // Every value it gives reads back from its own decimal text.
    if (got && textToInt(std::to_string(*got)) != got)
        std::abort();
    return 0;
}
