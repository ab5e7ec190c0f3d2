/*
 * Passes RTF text to parseRtf and compares the runs it gives back, each a stretch of text with one
 * colour and one weight, with the runs expected. Most documents are parameters of a single test
 * body, which also checks the alignment. Separate tests read the font fields, the bound on huge
 * sizes, every prefix of two real documents and very deep nesting. The cell documents are put
 * together from a shared head, one of two colour tables and a body.
 */
#include "platform/richedit/RtfReader.h"
#include "support/RtfText.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// QRgb holds alpha in its top byte, so these opaque values compare equal only to colours read as
// opaque. Red 100 in the rate table is 0x64 here.
constexpr QRgb Yellow = 0xFFFFFF00;
constexpr QRgb Cyan = 0xFF64FFFF;
constexpr QRgb White = 0xFFFFFFFF;
// The colour of a run for which the document sets none, or picks an entry that is empty or not in
// the table.
constexpr auto Auto = std::nullopt;

// The front matter all cell documents share.
const std::string Head = R"({\rtf1\ansi\ansicpg1253\deff1\deflang1032{\fonttbl{\f0\fswiss\fcharset0 Arial;})"
                         R"({\f1\fswiss\fcharset161{\*\fname Arial;}Arial Greek;}})";
const std::string YellowTable = R"({\colortbl ;\red255\green255\blue0;})";
// Unlike the yellow table this one has no empty entry before the first semicolon, so \cf0 is cyan
// and \cf1 white. With the yellow table \cf0 means no colour and \cf1 yellow.
const std::string RateTable = R"({\colortbl \red100\green255\blue255;\red255\green255\blue255;})";

struct Run {
    std::u16string text;
    std::optional<QRgb> colour;
    bool bold;
};

struct Case {
    const char *name;
    std::string document;
    std::vector<Run> runs;
    // Left out by the cases that do not centre their text, which thereby also check that left is
    // what the reader starts from.
    RtfAlignment alignment = RtfAlignment::Left;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failing parameter is printed as raw bytes.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class ReaderTable : public testing::TestWithParam<Case> {};

TEST_P(ReaderTable, GivesRuns)
{
    const Case &c = GetParam();
    const RtfDocument document = parseRtf(c.document);
    // Must stop the test on a mismatch, since the loop indexes both lists by the expected count.
    // The whole text is printed to show where the runs were split.
    ASSERT_EQ(document.runs.size(), c.runs.size()) << plainText(document).toStdString();
    for (std::size_t i = 0; i < c.runs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(document.runs[i].text, QString::fromStdU16String(c.runs[i].text));
        EXPECT_EQ(document.runs[i].colour, c.runs[i].colour);
        EXPECT_EQ(document.runs[i].bold, c.runs[i].bold);
    }
    EXPECT_EQ(document.alignment, c.alignment);
}

// The blank after \cf0 or \b only ends the word and is dropped, while the ";" after \b0 ends the
// number and stays as text. That "; " is still white, because \cf0 comes after it.
const std::string Rate = R"(\cf0 in: \b\cf1 4294967296\b0; \cf0out: \b\cf1 7\b0)";

INSTANTIATE_TEST_SUITE_P(
    Documents, ReaderTable,
    testing::Values(
        // The three cell documents with typical texts.
        Case{"header",
             Head + YellowTable + R"(\pard\fs16\cf1\qc \b Time\b0})",
             {{u"Time", Yellow, true}},
             RtfAlignment::Centre},
        Case{"time", Head + YellowTable + R"(\pard\fs16\cf1 21:07:45})", {{u"21:07:45", Yellow, false}}},
        Case{"rate: a number ends at the first non-digit",
             Head + RateTable + R"(\pard\fs16\cf1 )" + Rate + "}",
             {{u"in: ", Cyan, false},
              {u"4294967296", White, true},
              {u"; ", White, false},
              {u"out: ", Cyan, false},
              {u"7", White, true}}},
        // Greek from code page 1253, escaped or raw.
        Case{"hex escape and raw byte", "{\\rtf1 \\'e1\\'C1\xe1\xd3}", {{u"αΑαΣ", Auto, false}}},
        Case{"undefined byte", "{\\rtf1 \xd2}", {{u"\uFFFD", Auto, false}}},
        Case{"unicode with fallback",
             R"({\rtf1 \u945?\u-3?\u-10179?\u-8704?!})",
             {{u"α\uFFFD😀!", Auto, false}}},
        Case{"uc0 has no fallback", R"({\rtf1\uc0\u945 x})", {{u"αx", Auto, false}}},
        Case{"uc2 skips two characters", R"({\rtf1\uc2\u945??x\u946\'e1\'e1y})", {{u"αxβy", Auto, false}}},
        Case{"uc is scoped to its group", R"({\rtf1{\uc0 \u945 a}\u946?b})", {{u"αaβb", Auto, false}}},
        Case{"escaped markup characters", R"({\rtf1 a\\b\{c\}})", {{u"a\\b{c}", Auto, false}}},
        Case{"unknown words are skipped",
             R"({\rtf1\foo Hello \bar-12 world\zzz})",
             {{u"Hello world", Auto, false}}},
        Case{"starred and hidden destinations",
             R"({\rtf1 A{\*\foo B{C}}{\info{\title T}}D})",
             {{u"AD", Auto, false}}},
        Case{"line ends in the source are not text", "{\\rtf1 a\r\nb}", {{u"ab", Auto, false}}},
        Case{"default colour entry",
             R"({\rtf1{\colortbl ;\red1\green2\blue3;}\cf0 a\cf1 b})",
             {{u"a", Auto, false}, {u"b", qRgb(1, 2, 3), false}}},
        Case{"groups restore the look",
             R"({\rtf1{\colortbl ;\red255\green255\blue0;}{\b\cf1 a}b})",
             {{u"a", Yellow, true}, {u"b", Auto, false}}},
        // Malformed documents: drawn as far as they go.
        Case{"text after the closing brace is ignored", R"({\rtf1 A}B}C)", {{u"A", Auto, false}}},
        Case{"stray closing braces before the document", R"(}}{\rtf1 A)", {{u"A", Auto, false}}},
        Case{"missing closing braces", R"({\rtf1{{\b A)", {{u"A", Auto, true}}},
        Case{"colour not in the table", Head + RateTable + R"(\pard\fs16\cf5 X})", {{u"X", Auto, false}}},
        Case{"huge numbers",
             R"({\rtf1\fs99999999999\cf99999999999 a\u99999999999?b\b-99999999999 c})",
             {{u"a\uFFFDb", Auto, false}, {u"c", Auto, true}}},
        Case{"lone backslash at the end", "{\\rtf1 A\\", {{u"A", Auto, false}}},
        Case{"broken hex escape", R"({\rtf1 A\'zB\'4})", {{u"AzB4", Auto, false}}},
        Case{"colour table cut off", R"({\rtf1{\colortbl \red9)", {}}));

TEST(Reader, HeaderDocumentNamesItsFontAndSize)
{
    const RtfDocument document = parseRtf(Head + YellowTable + R"(\pard\fs16\cf1\qc \b Time\b0})");
    ASSERT_EQ(document.runs.size(), 1u);
    EXPECT_EQ(document.runs[0].halfPoints, 16);
    EXPECT_EQ(document.runs[0].family, "Arial"); // from \*\fname, not the localised "Arial Greek"
}

TEST(Reader, HugeFontSizeIsBounded)
{
    const RtfDocument document = parseRtf(R"({\rtf1\fs99999999999 a})");
    ASSERT_EQ(document.runs.size(), 1u);
    // More than 24 shows that the huge number was cut down to a large size, not dropped or wrapped
    // to a small or negative one.
    EXPECT_GT(document.runs[0].halfPoints, 24);
    EXPECT_LE(document.runs[0].halfPoints, 3276);
}

// Every prefix of a real document reads without fault, and what it gives is
// the start of the whole document's text.
TEST(Reader, CutOffDocumentsGiveTheirStart)
{
    for (const std::string &whole : {Head + RateTable + R"(\pard\fs16\cf1 )" + Rate + "}",
                                     Head + YellowTable + R"(\pard\fs16\cf1\qc \b Time\b0})"}) {
        const QString full = plainText(parseRtf(whole));
        // Runs from the empty document to the whole one. A cut within the front matter gives no
        // text, which also counts as a start. The view ends inside the longer string with no zero
        // after it, so a reader that looked for a terminator would run on into the rest.
        for (std::size_t length = 0; length <= whole.size(); ++length) {
            const QString text = plainText(parseRtf(std::string_view(whole).substr(0, length)));
            EXPECT_TRUE(full.startsWith(text)) << length << ": " << text.toStdString();
        }
    }
}

TEST(Reader, DeepNestingIsSurvived)
{
    // A reader that called itself for each brace could use up the stack here. The "c" is read only
    // if all the closing braces are matched with opening ones; a lost level would end the document
    // before it.
    const std::string deep = "{\\rtf1 a" + std::string(200000, '{') + "b" + std::string(200000, '}') + "c}";
    EXPECT_EQ(plainText(parseRtf(deep)).front(), 'a');
    EXPECT_EQ(plainText(parseRtf(deep)).back(), 'c');
}

} // namespace
