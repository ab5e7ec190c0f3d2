#include "platform/richedit/RtfEscape.h"

#include "platform/richedit/CodePage1253.h"

#include <string>

namespace {

// Decodes text to code points: valid, shortest-form UTF-8 sequences as they
// are; every other byte (one that begins no sequence, or a sequence that is
// overlong, cut off, a surrogate or above U+10FFFF) as one character of code
// page 1253, the documents' own, as a system with that code page wrote it.
template <typename Sink> void decodeText(std::string_view text, Sink &&sink)
{
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = byteAt(i);
        int length = 0;
        char32_t value = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            length = 1;
            value = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, value = lead & 0x1F, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, value = lead & 0x0F, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, value = lead & 0x07, minimum = 0x10000;
        }
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const unsigned char next = byteAt(i + static_cast<std::size_t>(k));
            valid = (next & 0xC0) == 0x80;
            value = (value << 6) | (next & 0x3F);
        }
        valid = valid && value >= minimum && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
        if (valid) {
            sink(value);
            i += static_cast<std::size_t>(length);
        } else {
            sink(char32_t{cp1253ToUnicode(lead)});
            ++i;
        }
    }
}

void appendUnit(std::string &out, char16_t unit)
{
    const int signedUnit = unit >= 0x8000 ? int(unit) - 0x10000 : int(unit);
    out += "\\u";
    out += std::to_string(signedUnit);
    out += '?';
}

} // namespace

std::string escapeRtfText(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    decodeText(text, [&out](char32_t c) {
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c < 0x10000) {
            appendUnit(out, static_cast<char16_t>(c));
        } else {
            const char32_t offset = c - 0x10000;
            appendUnit(out, static_cast<char16_t>(0xD800 + (offset >> 10)));
            appendUnit(out, static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
        }
    });
    return out;
}
