#include "render/CellPainter.h"
#include "support/GuiTestSupport.h"
#include "support/RtfText.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

constexpr QRgb Black = 0xFF000000;
constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Red = 0xFFFF0000;
constexpr QRgb Dark = CellPainter::Background;

const std::string Rate = R"(\cf0 in: \b\cf1 12\b0; \cf0out: \b\cf1 3\b0)";

struct Cell {
    int col;
    int row;
    QRect rect;
    std::string text;
};

// Paints cells onto a black image, so that whatever the painter leaves
// untouched stands out.
QImage paint(CellPainter &painter, const std::vector<Cell> &cells, int dpi = 96, QSize size = QSize(260, 60),
             QImage image = QImage())
{
    if (image.isNull())
        image = makeImage(size.width(), size.height(), dpi, Black);
    QPainter p(&image);
    for (const Cell &cell : cells)
        painter.paint(p, cell.col, cell.row, cell.rect, cell.text, dpi);
    return image;
}

QImage paint(const std::vector<Cell> &cells, int dpi = 96, QSize size = QSize(260, 60))
{
    CellPainter painter;
    return paint(painter, cells, dpi, size);
}

TEST(CellPainter, LinesLieOnTheBottomAndRightEdges)
{
    for (const auto &[row, colour] : {std::pair{0, White}, std::pair{3, Red}}) {
        SCOPED_TRACE(row);
        const QRect cell(64, 18, 64, 18); // x 64..127, y 18..35
        const QImage image = paint({{1, row, cell, row == 0 ? "eth0" : Rate}});
        for (int x = 64; x <= 127; ++x)
            EXPECT_EQ(image.pixel(x, 35), colour) << x;
        for (int y = 18; y <= 35; ++y)
            EXPECT_EQ(image.pixel(127, y), colour) << y;
        // Nothing outside the cell: the end points are not drawn.
        EXPECT_EQ(image.pixel(128, 35), Black);
        EXPECT_EQ(image.pixel(127, 36), Black);
        EXPECT_EQ(image.pixel(63, 35), Black);
        EXPECT_EQ(image.pixel(127, 17), Black);
        // The left column and the rows above the bottom line are the
        // cell's own, filled, not lines.
        EXPECT_EQ(image.pixel(64, 20), Dark);
        EXPECT_EQ(image.pixel(126, 34), Dark);
        // Inside the lines nothing of the black image is left.
        EXPECT_TRUE(pixelBounds(
                        image, [](QRgb c) { return c == Black; }, QRect(64, 18, 63, 17))
                        .isEmpty());
    }
}

TEST(CellPainter, EmptyCellPaintsNothing)
{
    const QImage image = paint({{1, 1, QRect(64, 18, 0, 18), Rate}, {2, 1, QRect(64, 18, 64, 0), Rate}});
    EXPECT_TRUE(pixelBounds(image, [](QRgb c) { return c != Black; }).isEmpty());
}

TEST(CellPainter, RepaintShowsOnlyTheNewText)
{
    const QRect cell(0, 0, 120, 18);
    const std::string longRate = R"(\cf0 in: \b\cf1 4294967296\b0; \cf0out: \b\cf1 8888\b0)";
    CellPainter painter;
    const QImage twice = paint(painter, {{1, 1, cell, longRate}, {1, 1, cell, Rate}});
    const QImage once = paint({{1, 1, cell, Rate}});
    EXPECT_TRUE(twice == once);
}

TEST(CellPainter, TextsShowByKind)
{
    const QImage image = paint({{0, 0, QRect(0, 0, 64, 18), "Time"},
                                {0, 1, QRect(0, 18, 64, 18), "12:00:00"},
                                {1, 1, QRect(64, 18, 120, 18), Rate}});
    // The header is centred, the time starts at the left.
    const QRect header = pixelBounds(image, isYellow, QRect(0, 0, 63, 17));
    const QRect time = pixelBounds(image, isYellow, QRect(0, 18, 63, 17));
    ASSERT_FALSE(header.isEmpty());
    ASSERT_FALSE(time.isEmpty());
    EXPECT_NEAR(header.center().x(), 32, 2);
    EXPECT_LE(time.left(), 3);
    // The rate cell has light cyan labels and white numbers.
    const QRect rate(64, 18, 119, 17);
    EXPECT_FALSE(pixelBounds(
                     image, [](QRgb c) { return c == 0xFF64FFFF; }, rate)
                     .isEmpty());
    EXPECT_FALSE(pixelBounds(
                     image, [](QRgb c) { return c == White; }, rate)
                     .isEmpty());
}

// Descriptions are outside text: whatever they hold shows as itself and is
// never read as markup.
TEST(CellPainter, DescriptionsShowAsThemselves)
{
    const std::string description = "Dev\\b0 {\\cf0 x}\\'e1 & \xce\xb1\xce\xb2 \xf0\x9f\x98\x80";
    const RtfDocument document = parseRtf(cellDocument(CellKind::Header, description));
    ASSERT_EQ(document.runs.size(), 1u);
    EXPECT_EQ(document.runs[0].text, QString::fromUtf8(description));
    EXPECT_TRUE(document.runs[0].bold);
    EXPECT_EQ(document.runs[0].colour, 0xFFFFFF00);
    EXPECT_EQ(document.alignment, RtfAlignment::Centre);

    const RtfDocument time = parseRtf(cellDocument(CellKind::Time, "\\b 12{:}00"));
    EXPECT_EQ(plainText(time), "\\b 12{:}00");

    // The rate fragment is the table's own markup and is read as such.
    EXPECT_EQ(plainText(parseRtf(cellDocument(CellKind::Rate, Rate))), "in: 12; out: 3");
}

TEST(CellPainter, DocumentsFollowTheirTemplates)
{
    EXPECT_EQ(cellKind(0, 0), CellKind::Header);
    EXPECT_EQ(cellKind(3, 0), CellKind::Header);
    EXPECT_EQ(cellKind(0, 5), CellKind::Time);
    EXPECT_EQ(cellKind(2, 5), CellKind::Rate);
    EXPECT_EQ(cellDocument(CellKind::Header, "Time"),
              R"({\rtf1\ansi\ansicpg1253\deff1\deflang1032{\fonttbl{\f0\fswiss\fcharset0 Arial;})"
              R"({\f1\fswiss\fcharset161{\*\fname Arial;}Arial Greek;}}{\colortbl ;\red255\green255\blue0;})"
              R"(\pard\fs16\cf1\qc \b Time\b0})");
    EXPECT_EQ(cellDocument(CellKind::Rate, "x"),
              R"({\rtf1\ansi\ansicpg1253\deff1\deflang1032{\fonttbl{\f0\fswiss\fcharset0 Arial;})"
              R"({\f1\fswiss\fcharset161{\*\fname Arial;}Arial Greek;}})"
              R"({\colortbl \red100\green255\blue255;\red255\green255\blue255;}\pard\fs16\cf1 x})");
}

TEST(CellPainter, TwipsFactorDropsTheFraction)
{
    EXPECT_EQ(twipsFactor(96), 15);
    EXPECT_EQ(twipsFactor(120), 12);
    EXPECT_EQ(twipsFactor(125), 11);
    EXPECT_EQ(twipsFactor(144), 10);
    EXPECT_EQ(twipsFactor(72), 20);
}

// Where the factor is not exact, the text lands short of its cell, more so
// the farther the cell is from the origin; the fill stays on the cell.
TEST(CellPainter, InexactTwipsFactorShiftsTheText)
{
    const QRect cell(640, 36, 120, 18);
    for (const auto &[dpi, textLeft] : {std::pair{96, 641}, std::pair{120, 641}, std::pair{125, 612}}) {
        SCOPED_TRACE(dpi);
        const QImage image = paint({{0, 2, cell, "12:00:00"}}, dpi, QSize(800, 60));
        const QRect yellow = pixelBounds(image, isYellow);
        ASSERT_FALSE(yellow.isEmpty());
        EXPECT_GE(yellow.left(), textLeft);
        EXPECT_LE(yellow.left(), textLeft + 2);
        EXPECT_TRUE(pixelBounds(image, [](QRgb c) { return c == Dark; }) == QRect(640, 36, 119, 17));
    }
}

// Cells whose text fits, cells where it is cut, and at 125 dpi text that
// strays over its neighbours' lines; on the image formats a window may use.
TEST(CellPainter, CachedAndUncachedPaintTheSame)
{
    std::vector<Cell> cells;
    for (int col = 0; col < 4; ++col) {
        const int width = col == 3 ? 30 : 80;
        cells.push_back(
            {col, 0, QRect(col * 80, 0, width, 18), col == 0 ? "Time" : "eth" + std::to_string(col)});
        cells.push_back({col, 1, QRect(col * 80, 18, width, 18), col == 0 ? "12:00:00" : Rate});
        cells.push_back({col, 2, QRect(col * 80, 36, width, 18), col == 0 ? " " : Rate});
    }
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        for (const int dpi : {96, 125}) {
            SCOPED_TRACE(testing::Message() << format << " at " << dpi);
            const QImage blank = makeImage(330, 60, dpi, Black).convertToFormat(format);
            CellPainter uncached(0);
            CellPainter cached(4); // fewer than the cells: entries are evicted and made again
            const QImage reference = paint(uncached, cells, dpi, {}, blank);
            EXPECT_TRUE(paint(cached, cells, dpi, {}, blank) == reference);
            EXPECT_TRUE(paint(cached, cells, dpi, {}, blank) == reference);
            EXPECT_EQ(cached.cachedDocuments(), 4u);
            EXPECT_EQ(uncached.cachedDocuments(), 0u);
        }
    }
}

} // namespace
