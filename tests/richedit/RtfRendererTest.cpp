/*
 * Draws documents on small images filled with one colour and judges the result by the bounds of
 * the pixels that differ from it. The render helper takes the whole path: it parses the text, lays
 * it out for the image's resolution and draws it into a rectangle given in twips. Places are
 * compared with a few pixels of tolerance, since glyph shapes depend on the font at hand. Other
 * tests check the unit conversions, the erase rectangle and the reuse of a layout.
 */
#include "platform/richedit/RtfRenderer.h"
#include "platform/richedit/RtfReader.h"
#include "support/GuiTestSupport.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

constexpr QRgb Background = 0xFFB70000;

const std::string Header =
    R"({\rtf1{\fonttbl{\f0\fswiss Arial;}}{\colortbl ;\red255\green255\blue0;}\pard\fs16\cf1\qc \b Time\b0})";
const std::string LongTime =
    R"({\rtf1{\colortbl ;\red255\green255\blue0;}\fs16\cf1 A very long time text that cannot fit})";

bool notBackground(QRgb c)
{
    // Alpha is masked off, so a pixel that differs only in its top byte does not count as ink.
    return (c & 0xFFFFFF) != (Background & 0xFFFFFF);
}

// Lays the document out for the painter's device and draws it.
void draw(const RtfRenderer &renderer, QPainter &painter, const RtfDocument &document, const QRect &twips,
          const QRect &erase = QRect())
{
    // The layout is made afresh for the painter's own device, so that glyph sizes and the
    // rectangle go by the same resolution.
    renderer.draw(painter, renderer.layout(document, painter.device()->logicalDpiY()), twips, erase);
}

// Draws the document into twips (given in pixels at 96 dpi, times 15) on an
// image of the given resolution.
QImage render(const std::string &document, QRect pixels96, int dpi = 96, QSize size = QSize(200, 40))
{
    QImage image = makeImage(size.width(), size.height(), dpi, Background);
    RtfRenderer renderer;
    // The same colour as the image's fill, so that whatever the renderer fills does not count as
    // ink.
    renderer.setBackgroundColor(QColor::fromRgb(Background));
    QPainter painter(&image);
    // An inch is 1440 twips, hence 15 to a pixel at 96 dpi. At 120 dpi a width of 100 given here
    // covers 125 pixels.
    const QRect twips(pixels96.x() * 15, pixels96.y() * 15, pixels96.width() * 15, pixels96.height() * 15);
    draw(renderer, painter, parseRtf(document), twips);
    return image;
}

TEST(Renderer, TwipsBecomePixelsByTheDevicesResolution)
{
    const QRect twips(1440, 720, 2880, 360);
    EXPECT_EQ(RtfRenderer::twipsToPixels(twips, 96, 96), QRect(96, 48, 192, 24));
    EXPECT_EQ(RtfRenderer::twipsToPixels(twips, 120, 120), QRect(120, 60, 240, 30));
    // 720 twips are 62.5 pixels here and become 63; 360 twips are 31.25 and become 31.
    EXPECT_EQ(RtfRenderer::twipsToPixels(twips, 125, 125), QRect(125, 63, 250, 31));
    // Font sizes are in half points: 16 is 8 points, and 8 * 96 / 72 = 10.67 rounds to 11. At 120
    // dpi 13.33 rounds to 13.
    EXPECT_EQ(RtfRenderer::pixelSize(16, 96), 11); // 8 points
    EXPECT_EQ(RtfRenderer::pixelSize(16, 120), 13);
}

TEST(Renderer, HeaderIsYellowAndCentredInsideItsRectangle)
{
    const QRect cell(10, 5, 120, 18);
    const QImage image = render(Header, cell);
    const QRect yellow = pixelBounds(image, isYellow);
    ASSERT_FALSE(yellow.isEmpty());
    EXPECT_TRUE(cell.contains(yellow)) << yellow.x() << "," << yellow.y();
    // Ink anywhere in the image must lie within the yellow bounds and those found for the cell, so
    // a stray pixel of any other colour fails too.
    EXPECT_EQ(pixelBounds(image, notBackground), yellow | pixelBounds(image, notBackground, cell));
    const int textCentre = yellow.left() + yellow.width() / 2;
    EXPECT_NEAR(textCentre, cell.left() + cell.width() / 2, 2);
    EXPECT_LT(yellow.top(), cell.top() + 4); // the line starts at the rectangle's top
}

TEST(Renderer, LongTextIsCutAtTheRightEdge)
{
    const QRect cell(10, 5, 60, 18);
    const QImage image = render(LongTime, cell);
    const QRect ink = pixelBounds(image, notBackground);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(cell.contains(ink));
    // QRect::right() is left + width - 1, here 69, so ink has to reach column 67. Text that was
    // wrapped or shortened to whole words could stop well before that.
    EXPECT_GE(ink.right(), cell.right() - 2); // it runs up to the edge
    EXPECT_LE(ink.left(), cell.left() + 2);
}

TEST(Renderer, CentredTextWiderThanItsRectangleShowsItsStart)
{
    const std::string wide =
        R"({\rtf1{\colortbl ;\red255\green255\blue0;}\fs16\cf1\qc Interface with a long description})";
    // Plain centring would start a text 140 pixels wide at (40 - 140) / 2 = -50 and cut off its
    // beginning.
    const QRect cell(10, 5, 40, 18);
    const QRect ink = pixelBounds(render(wide, cell), notBackground);
    EXPECT_LE(ink.left(), cell.left() + 2);
    EXPECT_TRUE(cell.contains(ink));
}

// The same twips land on different pixels, and the text grows with the
// device's resolution.
TEST(Renderer, ResolutionScalesPlaceAndSize)
{
    int previousHeight = 0;
    // The order must be ascending, as each height is compared with the one before. The 8 point
    // font is 11, 13 and then 14 pixels high.
    for (int dpi : {96, 120, 125}) {
        SCOPED_TRACE(dpi);
        const QImage image = render(LongTime, QRect(64, 10, 100, 18), dpi, QSize(300, 60));
        const QRect ink = pixelBounds(image, notBackground);
        // The rectangle passed to render above, times 15; the two have to be changed together.
        const QRect target = RtfRenderer::twipsToPixels(QRect(960, 150, 1500, 270), dpi, dpi);
        EXPECT_TRUE(target.contains(ink));
        EXPECT_LE(ink.left(), target.left() + 2);
        EXPECT_GT(ink.height(), previousHeight);
        previousHeight = ink.height();
    }
}

TEST(Renderer, EraseRectangleIsFilledWithTheBackground)
{
    // Black rather than the background colour, so that the erased pixels can be told from
    // untouched ones.
    QImage image = makeImage(100, 40, 96, 0xFF000000);
    RtfRenderer renderer;
    renderer.setBackgroundColor(QColor::fromRgb(Background));
    QPainter painter(&image);
    // The document has no text, so only the erase rectangle leaves a mark. That one is in pixels,
    // the one before it in twips.
    draw(renderer, painter, parseRtf("{\\rtf1 }"), QRect(0, 0, 1500, 300), QRect(5, 6, 20, 10));
    painter.end();
    EXPECT_EQ(pixelBounds(image, [](QRgb c) { return c == Background; }), QRect(5, 6, 20, 10));
}

TEST(Renderer, KeptLayoutDrawsTheSamePixels)
{
    RtfRenderer renderer;
    const RtfDocument document = parseRtf(Header);
    const RtfLayout kept = renderer.layout(document, 96);
    const QImage blank = makeImage(200, 40, 96, Background);
    QImage fresh = blank.copy();
    {
        QPainter painter(&fresh);
        draw(renderer, painter, document, QRect(0, 0, 1800, 270));
    }
    // The second round shows that drawing leaves the kept layout as it was.
    for (int i = 0; i < 2; ++i) {
        QImage again = blank.copy();
        QPainter painter(&again);
        renderer.draw(painter, kept, QRect(0, 0, 1800, 270));
        painter.end();
        EXPECT_TRUE(fresh == again) << i;
    }
    // Without this the comparisons above would also hold if nothing were drawn at all.
    EXPECT_FALSE(fresh == blank);
}

} // namespace
