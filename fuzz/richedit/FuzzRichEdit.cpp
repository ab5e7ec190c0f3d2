// Reads arbitrary bytes as a rich-text document; and carries the first bytes
// into a document as escaped text, which must read back as exactly the text
// it stands for. Painting has a target of its own (fuzz/richpaint), since
// drawing costs many times a read.

#include "platform/richedit/RtfEscape.h"
#include "platform/richedit/RtfReader.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Escaping works a character (at most 4 bytes) at a time, so a short window
// meets every case; the escaped text is read back at some ten times the
// cost of its bytes.
constexpr std::size_t EscapedBytes = 32;

// Escaped text reads back as itself: escaping what was read gives the same
// escaped text again.
void checkEscapeRoundTrip(std::string_view bytes)
{
    const std::string escaped = escapeRtfText(bytes);
    const RtfDocument document = parseRtf("{\\rtf1\\ansi\\ansicpg1253 " + escaped + "}");
    if (escaped.empty())
        return;
    if (document.runs.size() != 1 || escapeRtfText(document.runs[0].text.toStdString()) != escaped)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    parseRtf(bytes);
    checkEscapeRoundTrip(bytes.substr(0, EscapedBytes));
    return 0;
}
