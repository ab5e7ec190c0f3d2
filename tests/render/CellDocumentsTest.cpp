// Header and time texts from outside, carried into their cell documents: the
// characters the documents read back are the ones the bytes stand for.

#include "render/CellDocuments.h"
#include "platform/richedit/RtfReader.h"
#include "platform/runtime/LongTimeFormat.h"
#include "support/RtfText.h"
#include "table/TrafficTick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

QString readBack(CellKind kind, const std::string &bytes)
{
    return plainText(parseRtf(cellDocument(kind, bytes)));
}

// Valid UTF-8 sequences are taken as they are; every other byte above 127 is
// a character of code page 1253, which the documents declare.
TEST(CellDocuments, DecodeUtf8AndCodePage1253)
{
    const std::string legacyNetwork = "\xe4\xdf\xea\xf4\xf5\xef"; // "δίκτυο" in code page 1253
    const struct {
        const char *what;
        std::string bytes;
        QString text;
    } cases[] = {
        {"valid UTF-8", "eth0 (\xce\x94\xce\xaf\xce\xba\xcf\x84\xcf\x85\xce\xbf \xf0\x9f\x8c\x90)",
         QStringLiteral(u"eth0 (Δίκτυο 🌐)")},
        {"lone bytes above 127", legacyNetwork, QStringLiteral(u"δίκτυο")},
        {"code page 1253 punctuation", "\x80 \x93x\x94 \xa2", QStringLiteral(u"€ “x” Ά")},
        {"undefined in code page 1253",
         "a\xaa"
         "b\xff",
         QStringLiteral(u"a\uFFFDb\uFFFD")},
        {"both in one description", "v0 (" + legacyNetwork + " net) \xce\xb1\xce\xb2",
         QStringLiteral(u"v0 (δίκτυο net) αβ")},
        {"UTF-8 cut off at the end", "eth0 \xce", QStringLiteral(u"eth0 Ξ")},
        {"three-byte sequence cut off at the end", "x\xe2\x82", QStringLiteral(u"xβ‚")},
        {"overlong and surrogate forms", "\xc0\xaf\xed\xa0\x80", QStringLiteral(u"ΐ―ν\u00A0€")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(readBack(CellKind::Header, c.bytes), c.text) << c.what;
        EXPECT_EQ(readBack(CellKind::Time, c.bytes), c.text) << c.what;
    }
}

// The text of a rate cell: the two rates in decimal, unsigned and in full
// beyond 32 bits, appended to what the buffer holds.
TEST(CellDocuments, RateFragment)
{
    const struct {
        std::uint64_t in, out;
        const char *fragment;
    } cases[] = {
        {500, 250, R"(\cf0 in: \b\cf1 500\b0; \cf0out: \b\cf1 250\b0)"},
        {0, 0, R"(\cf0 in: \b\cf1 0\b0; \cf0out: \b\cf1 0\b0)"},
        {42949672950, UINT64_MAX,
         R"(\cf0 in: \b\cf1 42949672950\b0; \cf0out: \b\cf1 18446744073709551615\b0)"},
    };
    for (const auto &c : cases) {
        std::string text = "kept";
        appendRateFragment(text, c.in, c.out);
        EXPECT_EQ(text, std::string("kept") + c.fragment);
    }
    std::string text;
    appendRateFragment(text, 500, 250);
    EXPECT_EQ(readBack(CellKind::Rate, text), QStringLiteral("in: 500; out: 250"));
}

// A description that fills bDescr has no NUL; it ends with the first byte of
// a two-byte character, which stands alone.
TEST(CellDocuments, FullDescriptionWithoutNul)
{
    std::string bytes = "v0 (\xe4\xdf\xea\xf4\xf5\xef net) \xce\xb1 ";
    bytes.resize(MAXLEN_IFDESCR - 1, 'x');
    bytes += '\xce';
    MIB_IFROW row{};
    std::memcpy(row.bDescr, bytes.data(), sizeof row.bDescr);
    ASSERT_EQ(describe(row), bytes);

    const QString text = readBack(CellKind::Header, describe(row));
    const QString start = QStringLiteral(u"v0 (δίκτυο net) α ");
    EXPECT_TRUE(text.startsWith(start)) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(u"xxΞ"))) << text.toStdString();
    const auto padding = std::count(bytes.begin(), bytes.end(), 'x');
    EXPECT_EQ(text.size(), start.size() + padding + 1);
}

// A locale in a legacy Greek encoding gives its designators in that encoding:
// "πμ" as bytes F0 EC, which read the same in code page 1253.
TEST(CellDocuments, LegacyLocaleDesignator)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zelvo-locale-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string name = "el_GR.ISO-8859-7";
    const std::string command =
        "localedef -i el_GR -f ISO-8859-7 '" + (dir / name).string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 || !std::filesystem::exists(dir / name / "LC_TIME")) {
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "cannot make " << name
                     << " with localedef (it needs the locales package's sources of el_GR and ISO-8859-7)";
    }
    const char *oldLocPath = std::getenv("LOCPATH");
    const std::string savedLocPath = oldLocPath ? oldLocPath : "";
    setenv("LOCPATH", dir.c_str(), 1);
    setenv("LC_ALL", name.c_str(), 1);
    const LongTimeFormat format = LongTimeFormat::fromLocale();
    unsetenv("LC_ALL");
    if (oldLocPath)
        setenv("LOCPATH", savedLocPath.c_str(), 1);
    else
        unsetenv("LOCPATH");
    std::filesystem::remove_all(dir);

    const std::string time = format.format(9 * 3600 + 5 * 60 + 7);
    ASSERT_EQ(time, "09:05:07 \xf0\xec") << "the locale's own bytes";
    EXPECT_EQ(readBack(CellKind::Time, time), QStringLiteral(u"09:05:07 πμ"));
}

} // namespace
