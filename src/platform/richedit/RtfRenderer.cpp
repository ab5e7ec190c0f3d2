#include "platform/richedit/RtfRenderer.h"

#include <QHash>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr int TwipsPerInch = 1440;
constexpr int FallbackDpi = 96;

// value * numerator / denominator, rounded half away from zero, in 64 bits.
int mulDivRound(int value, int numerator, int denominator)
{
    const std::int64_t product = std::int64_t{value} * numerator;
    const std::int64_t half = denominator / 2;
    const std::int64_t result =
        product >= 0 ? (product + half) / denominator : (product - half) / denominator;
    return static_cast<int>(std::clamp<std::int64_t>(result, INT32_MIN / 2, INT32_MAX / 2));
}

// One line is drawn: line and paragraph separators and other control
// characters show as blanks instead of breaking it or drawing boxes.
QString displayText(const QString &text)
{
    QString shown = text;
    for (QChar &c : shown) {
        if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return shown;
}

QRectF inkOf(const QGlyphRun &run)
{
    const QRawFont font = run.rawFont();
    const QList<quint32> indexes = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    QRectF ink;
    for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i)
        ink |= font.boundingRect(indexes[i]).translated(positions[i]);
    return ink;
}

// Lays the shaper's text out as one line that nothing wraps.
QTextLine shapeOneLine(QTextLayout &shaper, const QList<QTextLayout::FormatRange> &formats)
{
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    shaper.setTextOption(option);
    shaper.setFormats(formats);
    shaper.beginLayout();
    QTextLine line = shaper.createLine();
    line.setLineWidth(1e6); // never reached: the line is cut when drawn, not wrapped
    line.setPosition(QPointF(0, 0));
    shaper.endLayout();
    return line;
}

// Each run's shaped glyphs in the run's colour, and the ink they all cover.
void addPieces(RtfLayout &layout, const QTextLayout &shaper, const QList<QTextLayout::FormatRange> &formats,
               const std::vector<RtfRun> &runs)
{
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const QTextLayout::FormatRange &range = formats[static_cast<qsizetype>(i)];
        if (range.length == 0)
            continue;
        for (const QGlyphRun &glyphs : shaper.glyphRuns(range.start, range.length)) {
            layout.inkBounds |= inkOf(glyphs);
            layout.pieces.push_back({glyphs, runs[i].colour});
        }
    }
}

// Where a layout may put ink, relative to its origin, in whole pixels;
// anti-aliasing may touch one pixel beyond a glyph's box.
QRect inkBox(const RtfLayout &layout)
{
    return layout.inkBounds.adjusted(-1, -1, 1, 1).toAlignedRect();
}

int alignmentOffset(RtfAlignment alignment, int available, qreal width)
{
    // A line wider than the rectangle starts at its left edge whatever the
    // alignment, so that the start of the text stays in view.
    const qreal free = std::max<qreal>(0, available - width);
    switch (alignment) {
    case RtfAlignment::Centre:
        return static_cast<int>(std::floor(free / 2));
    case RtfAlignment::Right:
        return static_cast<int>(std::floor(free));
    case RtfAlignment::Left:
        break;
    }
    return 0;
}

} // namespace

std::size_t RtfRenderer::FontKeyHash::operator()(const FontKey &key) const
{
    return qHash(key.family) ^ (std::size_t(key.pixels) << 1) ^ std::size_t(key.bold);
}

RtfRenderer::RtfRenderer() = default;

int RtfRenderer::pixelSize(int halfPoints, int dpi)
{
    // Half points to pixels: halfPoints / 2 / 72 inches.
    return std::max(1, mulDivRound(halfPoints, dpi > 0 ? dpi : FallbackDpi, 144));
}

QRect RtfRenderer::twipsToPixels(const QRect &twips, int dpiX, int dpiY)
{
    dpiX = dpiX > 0 ? dpiX : FallbackDpi;
    dpiY = dpiY > 0 ? dpiY : FallbackDpi;
    const int left = mulDivRound(twips.x(), dpiX, TwipsPerInch);
    const int top = mulDivRound(twips.y(), dpiY, TwipsPerInch);
    const int right = mulDivRound(twips.x() + twips.width(), dpiX, TwipsPerInch);
    const int bottom = mulDivRound(twips.y() + twips.height(), dpiY, TwipsPerInch);
    return QRect(left, top, right - left, bottom - top);
}

const QFont &RtfRenderer::font(const QString &family, int pixels, bool bold) const
{
    constexpr std::size_t MaxFonts = 64; // malformed documents may ask for many sizes
    FontKey key{family.isEmpty() ? m_defaultFamily : family, pixels, bold};
    auto found = m_fonts.find(key);
    if (found != m_fonts.end())
        return found->second;
    if (m_fonts.size() >= MaxFonts)
        m_fonts.clear();
    QFont font(key.family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return m_fonts.emplace(std::move(key), font).first->second;
}

RtfLayout RtfRenderer::layout(const RtfDocument &document, int dpi) const
{
    RtfLayout result;
    result.alignment = document.alignment;
    result.dpi = dpi;
    if (document.runs.empty())
        return result;

    QString text;
    QList<QTextLayout::FormatRange> formats;
    for (const RtfRun &run : document.runs) {
        QTextLayout::FormatRange range;
        range.start = static_cast<int>(text.size());
        range.length = static_cast<int>(run.text.size());
        range.format.setFont(font(run.family, pixelSize(run.halfPoints, dpi), run.bold));
        formats.append(range);
        text += displayText(run.text);
    }

    QTextLayout shaper(text, formats.front().format.font());
    const QTextLine line = shapeOneLine(shaper, formats);
    result.width = line.naturalTextWidth();
    result.height = line.ascent() + line.descent();
    addPieces(result, shaper, formats, document.runs);
    return result;
}

void RtfRenderer::draw(QPainter &painter, const RtfLayout &layout, const QRect &twipsRect,
                       const QRect &eraseRect, RtfRaster *raster) const
{
    if (!eraseRect.isEmpty())
        painter.fillRect(eraseRect, m_background);
    const QPaintDevice *device = painter.device();
    const QRect target = twipsToPixels(twipsRect, device->logicalDpiX(), device->logicalDpiY());
    if (target.isEmpty() || layout.pieces.empty())
        return;

    // A whole pixel, so that glyphs fall on the pixel grid the same way
    // wherever the line is drawn.
    const QPoint origin(target.x() + alignmentOffset(layout.alignment, target.width(), layout.width),
                        target.y());
    if (raster && copyFromRaster(painter, layout, origin, eraseRect & target, *raster))
        return;

    const bool cut = !target.contains(inkBox(layout).translated(origin));
    if (cut) {
        painter.save();
        painter.setClipRect(target, Qt::IntersectClip);
    }
    drawGlyphs(painter, layout, origin);
    if (cut)
        painter.restore();
}

void RtfRenderer::drawGlyphs(QPainter &painter, const RtfLayout &layout, QPointF origin) const
{
    const QPen pen = painter.pen();
    for (const RtfLayout::Piece &piece : layout.pieces) {
        painter.setPen(piece.colour ? QColor(*piece.colour) : m_defaultText);
        painter.drawGlyphRun(origin, piece.glyphs);
    }
    painter.setPen(pen);
}

// The target image when copying pixels gives what drawing the glyphs would:
// a raster-engine image, one device pixel per pixel, moved by whole pixels
// only, painted opaquely.
static const QImage *copyableTarget(QPainter &painter)
{
    QPaintEngine *engine = painter.paintEngine();
    const QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    if (!device || engine->type() != QPaintEngine::Raster || device->devType() != QInternal::Image ||
        device->devicePixelRatio() != 1 || painter.opacity() != 1 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return nullptr;
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate || transform.dx() != std::floor(transform.dx()) ||
        transform.dy() != std::floor(transform.dy()))
        return nullptr;
    return static_cast<const QImage *>(device);
}

// Draws the layout once on the background in an image of the target's
// format and keeps the pixels that the glyphs changed.
void RtfRenderer::makeRaster(const RtfLayout &layout, QImage::Format format, RtfRaster &raster) const
{
    constexpr int Margin = 4; // room for ink beyond the glyphs' boxes
    const QRect box = inkBox(layout).adjusted(-Margin, -Margin, Margin, Margin);
    QImage canvas(box.size(), format);
    canvas.fill(m_background);
    {
        QPainter canvasPainter(&canvas);
        drawGlyphs(canvasPainter, layout, QPointF(-box.topLeft()));
    }
    const bool wide = canvas.depth() == 32; // compare stored words, whatever their order
    const auto pixelAt = [&](int x, int y) {
        return wide ? reinterpret_cast<const quint32 *>(canvas.constScanLine(y))[x] : canvas.pixel(x, y);
    };
    const quint32 plain = pixelAt(0, 0);
    QRect ink;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (pixelAt(x, y) != plain)
                ink |= QRect(x, y, 1, 1);
        }
    }
    raster.format = format;
    raster.background = m_background.rgba();
    // Ink that reaches the canvas's border may have been cut: not to be copied.
    raster.usable = !ink.intersects(QRect(0, 0, canvas.width(), 1)) &&
                    !ink.intersects(QRect(0, canvas.height() - 1, canvas.width(), 1)) &&
                    !ink.intersects(QRect(0, 0, 1, canvas.height())) &&
                    !ink.intersects(QRect(canvas.width() - 1, 0, 1, canvas.height()));
    raster.pixels = ink.isEmpty() ? QImage() : canvas.copy(ink);
    raster.offset = box.topLeft() + ink.topLeft();
    raster.made = true;
}

// Copies the layout's kept pixels where that gives what drawing would: the
// text's ink lies wholly on freshly erased background inside the target.
bool RtfRenderer::copyFromRaster(QPainter &painter, const RtfLayout &layout, QPoint origin,
                                 const QRect &plainArea, RtfRaster &raster) const
{
    const QImage *target = copyableTarget(painter);
    if (!target)
        return false;
    // A layout drawn once may never be drawn again (a rate that changes every
    // tick): keeping its pixels would cost more than drawing its glyphs.
    if (!raster.made && !raster.drawnOnce) {
        raster.drawnOnce = true;
        return false;
    }
    if (!raster.made || raster.format != target->format() || raster.background != m_background.rgba())
        makeRaster(layout, target->format(), raster);
    if (!raster.usable)
        return false;
    if (raster.pixels.isNull())
        return true; // nothing but blanks
    const QRect ink(origin + raster.offset, raster.pixels.size());
    if (!plainArea.contains(ink))
        return false;
    painter.drawImage(ink.topLeft(), raster.pixels);
    return true;
}
