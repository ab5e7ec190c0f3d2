// The renderer's quick layout of times and rates draws what shaping draws.

#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfRenderer.h"
#include "render/CellDocuments.h"
#include "render/CellPainter.h"
#include "support/GuiTestSupport.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

struct Text {
    CellKind kind;
    std::string text;
};

std::string rate(std::uint64_t in, std::uint64_t out)
{
    std::string text;
    appendRateFragment(text, in, out);
    return text;
}

// Times with every digit in every place and every pair of neighbours, on
// 24- and 12-hour clocks, and rates of every length with every pair of digits.
std::vector<Text> timesAndRates()
{
    std::vector<Text> texts;
    for (int n = 0; n < 100; ++n) {
        const int a = n / 10;
        const int b = n % 10;
        char text[32];
        std::snprintf(text, sizeof text, "%d%d:%d%d:%d%d", a, b, b, a, (a + 3) % 10, (b + 7) % 10);
        texts.push_back({CellKind::Time, text});
        std::snprintf(text, sizeof text, "%d:%d%d:%d%d %s", 1 + n % 12, a % 6, b, b % 6, a,
                      n % 2 ? "PM" : "AM");
        texts.push_back({CellKind::Time, text});
        std::snprintf(text, sizeof text, "AM %d%d.%d%d.%d%d", a, b, a, b, b, a);
        texts.push_back({CellKind::Time, text});
    }
    std::uint64_t big = 0;
    for (int digits = 0; digits < 20; ++digits) {
        big = big * 10 + std::uint64_t(digits * 7 % 10);
        texts.push_back({CellKind::Rate, rate(big, std::uint64_t(digits))});
        texts.push_back({CellKind::Rate, rate(std::uint64_t(digits), big)});
    }
    for (std::uint64_t n = 0; n < 100; ++n)
        texts.push_back({CellKind::Rate, rate(n, n * 101 % 1000)});
    texts.push_back({CellKind::Rate, rate(18446744073709551615u, 18446744073709551615u)});
    return texts;
}

// The text drawn as a cell of the given width, laid out the quick way or
// shaped, drawing the glyphs and then (on a second draw) copying the kept
// pixels.
QImage draw(RtfRenderer &renderer, bool quick, const Text &text, int width, int dpi, bool copy)
{
    renderer.setQuickLayout(quick);
    const RtfLayout layout = renderer.layout(parseRtf(cellDocument(text.kind, text.text)), dpi);
    QImage image = makeImage(width + 8, 24 * dpi / 96, dpi, 0xFF000000);
    QPainter painter(&image);
    const int k = twipsFactor(dpi);
    const QRect twips(4 * k, 2 * k, width * k, 20 * k);
    RtfRaster raster;
    renderer.draw(painter, layout, twips, QRect(4, 2, width, 18), copy ? &raster : nullptr);
    if (copy)
        renderer.draw(painter, layout, twips, QRect(4, 2, width, 18), &raster);
    return image;
}

TEST(QuickLayout, TimesAndRatesDrawTheShapersPixels)
{
    RtfRenderer renderer;
    renderer.setBackgroundColor(QColor::fromRgb(CellPainter::Background));
    renderer.setDefaultTextColor(Qt::white);
    const std::vector<Text> texts = timesAndRates();
    int compared = 0;
    for (const int dpi : {96, 120}) {
        for (const int width : {160, 40}) { // wide, and cut at the right edge
            for (const Text &text : texts) {
                const bool copy = compared % 2 == 1;
                const QImage shaped = draw(renderer, false, text, width, dpi, copy);
                const QImage quick = draw(renderer, true, text, width, dpi, copy);
                ASSERT_EQ(shaped, quick) << text.text << " at " << dpi << " dpi, " << width << " px wide";
                if (width == 160) { // what alignment and the kept pixels go by, besides the pixels
                    const RtfDocument document = parseRtf(cellDocument(text.kind, text.text));
                    renderer.setQuickLayout(false);
                    const RtfLayout shapedLayout = renderer.layout(document, dpi);
                    renderer.setQuickLayout(true);
                    const RtfLayout quickLayout = renderer.layout(document, dpi);
                    ASSERT_EQ(shapedLayout.width, quickLayout.width) << text.text;
                    ASSERT_EQ(shapedLayout.height, quickLayout.height) << text.text;
                    ASSERT_EQ(shapedLayout.inkBounds, quickLayout.inkBounds) << text.text;
                    ASSERT_EQ(shapedLayout.pieces.size(), quickLayout.pieces.size()) << text.text;
                    for (std::size_t i = 0; i < quickLayout.pieces.size(); ++i)
                        ASSERT_TRUE(shapedLayout.pieces[i].glyphs == quickLayout.pieces[i].glyphs)
                            << text.text;
                }
                ++compared;
            }
        }
    }
    // All but the first layout of each sequence of fonts were quick.
    EXPECT_GT(renderer.quickLayouts(), std::size_t(compared) * 9 / 10);
}

// Characters the quick layout does not know, a blank at the end (which does
// not count in the line's width), and a font whose glyphs for a pair of the
// quick characters are not the two alone, are shaped.
TEST(QuickLayout, OtherTextsAndFontsAreShaped)
{
    RtfRenderer renderer;
    const auto shapedWidth = [&](const std::string &document) {
        renderer.setQuickLayout(false);
        return renderer.layout(parseRtf(document), 96).width;
    };
    const auto quickly = [&](const std::string &document) {
        const qreal width = shapedWidth(document);
        const std::size_t before = renderer.quickLayouts();
        renderer.setQuickLayout(true);
        EXPECT_EQ(renderer.layout(parseRtf(document), 96).width, width) << document;
        return renderer.quickLayouts() > before;
    };
    EXPECT_TRUE(quickly(cellDocument(CellKind::Time, "12:00:01")));
    EXPECT_TRUE(quickly(cellDocument(CellKind::Rate, rate(12, 0))));
    EXPECT_FALSE(quickly(cellDocument(CellKind::Time, "12h00")));
    EXPECT_FALSE(quickly(cellDocument(CellKind::Time, "12:00 ")));
    EXPECT_FALSE(quickly(cellDocument(CellKind::Header, "Time")));
    EXPECT_FALSE(quickly(cellDocument(CellKind::Time, "\xCE\xB1\xCE\xB2"))); // Greek letters

    // Digits share one advance, so "11" is narrower than "10" only where the
    // font kerns it (as the bold face of the tests' sans serif does).
    const std::string kerned = cellDocument(CellKind::Rate, rate(11, 0));
    if (shapedWidth(kerned) == shapedWidth(cellDocument(CellKind::Rate, rate(10, 0))))
        GTEST_SKIP() << "the bold sans serif does not kern \"11\"";
    EXPECT_FALSE(quickly(kerned));
    EXPECT_TRUE(
        quickly(cellDocument(CellKind::Rate, rate(1, 1)))); // a "1" last in one run, first in the next
}

} // namespace
