/*
 * Wraps a cell's text into its kind's template, escaping header and time texts but passing rate
 * fragments through as markup.
 */
#include "render/CellDocuments.h"

#include "platform/richedit/RtfEscape.h"

#include <charconv>

namespace {

std::string fill(std::string_view pattern, std::string_view text)
{
    // The pattern must hold a "%s"; one within the text stays as it is, since only the pattern is
    // searched.
    const std::size_t slot = pattern.find("%s");
    std::string document;
    document.reserve(pattern.size() + text.size());
    document.append(pattern.substr(0, slot)).append(text).append(pattern.substr(slot + 2));
    return document;
}

void appendNumber(std::string &out, std::uint64_t v)
{
    // The largest 64-bit value has 20 digits, so to_chars always has room.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out.append(digits, end);
}

} // namespace

void appendRateFragment(std::string &out, std::uint64_t inRate, std::uint64_t outRate)
{
    out += "\\cf0 in: \\b\\cf1 ";
    appendNumber(out, inRate);
    out += "\\b0; \\cf0out: \\b\\cf1 ";
    appendNumber(out, outRate);
    out += "\\b0";
}

std::string cellDocument(CellKind kind, std::string_view cellText)
{
    switch (kind) {
    case CellKind::Header:
        return fill(HeaderTemplate, escapeRtfText(cellText));
    case CellKind::Time:
        return fill(TimeTemplate, escapeRtfText(cellText));
    case CellKind::Rate:
        // Escaping would turn the fragment's control words into visible text.
        break;
    }
    return fill(RateTemplate, cellText);
}
