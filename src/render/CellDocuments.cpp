#include "render/CellDocuments.h"

#include "platform/richedit/RtfEscape.h"

namespace {

std::string fill(std::string_view pattern, std::string_view text)
{
    const std::size_t slot = pattern.find("%s");
    std::string document;
    document.reserve(pattern.size() + text.size());
    document.append(pattern.substr(0, slot)).append(text).append(pattern.substr(slot + 2));
    return document;
}

} // namespace

std::string cellDocument(CellKind kind, std::string_view cellText)
{
    switch (kind) {
    case CellKind::Header:
        return fill(HeaderTemplate, escapeRtfText(cellText));
    case CellKind::Time:
        return fill(TimeTemplate, escapeRtfText(cellText));
    case CellKind::Rate:
        break;
    }
    return fill(RateTemplate, cellText);
}
