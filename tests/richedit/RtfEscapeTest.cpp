#include "platform/richedit/RtfEscape.h"
#include "platform/richedit/RtfReader.h"

#include <gtest/gtest.h>

namespace {

TEST(Escape, WritesMarkupAndNonAsciiAsEscapes)
{
    const std::pair<std::string, std::string> cases[] = {
        {"eth0 & lo", "eth0 & lo"},
        {R"(a\b{c})", R"(a\\b\{c\})"},
        {"\xce\xb1", R"(\u945?)"},                    // Greek alpha
        {"\xef\xbf\xbd", R"(\u-3?)"},                 // U+FFFD, above 0x7FFF: negative
        {"\xf0\x9f\x98\x80", R"(\u-10179?\u-8704?)"}, // beyond U+FFFF: a surrogate pair
        // Bytes outside valid UTF-8 are code page 1253 characters.
        {"\xff", R"(\u-3?)"},                       // undefined there: U+FFFD
        {"\xc0\xaf", R"(\u912?\u8213?)"},           // overlong form
        {"\xe2\x82", R"(\u946?\u8218?)"},           // cut-off sequence
        {"\xed\xa0\x80", R"(\u957?\u160?\u8364?)"}, // encoded surrogate
        {"a\tb", R"(a\u9?b)"},                      // control characters stay text
    };
    for (const auto &[text, escaped] : cases)
        EXPECT_EQ(escapeRtfText(text), escaped) << text;
}

TEST(Escape, ReadsBackAsTheOriginalText)
{
    const std::string texts[] = {
        "Intel(R) Ethernet {0} \\Device\\NPF_{1234}",
        "\xce\x94\xce\xaf\xce\xba\xcf\x84\xcf\x85\xce\xbf \xf0\x9f\x8c\x90 100%",
        "\\b bold? \\cf1 no \\'e1 \\u945? }{",
        " leading and trailing blanks ",
        "tab\tand\x7f del",
    };
    for (const std::string &text : texts) {
        const std::string document = "{\\rtf1\\ansi\\ansicpg1253 \\b " + escapeRtfText(text) + "\\b0}";
        const RtfDocument parsed = parseRtf(document);
        ASSERT_EQ(parsed.runs.size(), 1u) << text;
        EXPECT_EQ(parsed.runs[0].text, QString::fromUtf8(text)) << text;
        EXPECT_TRUE(parsed.runs[0].bold);
    }
}

} // namespace
