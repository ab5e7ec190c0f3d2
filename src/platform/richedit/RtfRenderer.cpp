#include "platform/richedit/RtfRenderer.h"

#include <QHash>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <string_view>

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

// The characters of times and rates that the quick layout knows.
constexpr std::string_view QuickChars = "0123456789 .:;AMPinotu";
constexpr std::size_t QuickCount = QuickChars.size();
constexpr std::size_t ZeroIndex = QuickChars.find('0'); // measured before the blank
static_assert(ZeroIndex < QuickChars.find(' '));

constexpr std::array<signed char, 128> QuickIndexes = [] {
    std::array<signed char, 128> indexes{};
    indexes.fill(-1);
    for (std::size_t i = 0; i < QuickChars.size(); ++i)
        indexes[std::size_t(QuickChars[i])] = static_cast<signed char>(i);
    return indexes;
}();

// A character's place in QuickChars, or -1.
int quickIndex(QChar c)
{
    return c.unicode() < QuickIndexes.size() ? QuickIndexes[c.unicode()] : -1;
}

bool sameLayout(const RtfLayout &a, const RtfLayout &b)
{
    if (a.width != b.width || a.height != b.height || a.inkBounds != b.inkBounds ||
        a.alignment != b.alignment || a.dpi != b.dpi || a.pieces.size() != b.pieces.size())
        return false;
    for (std::size_t i = 0; i < a.pieces.size(); ++i) {
        if (a.pieces[i].colour != b.pieces[i].colour || !(a.pieces[i].glyphs == b.pieces[i].glyphs))
            return false;
    }
    return true;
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

const RtfRenderer::FontEntry &RtfRenderer::fontEntry(const QString &family, int pixels, bool bold) const
{
    constexpr std::size_t MaxFonts = 64; // malformed documents may ask for many sizes
    FontKey key{family.isEmpty() ? m_defaultFamily : family, pixels, bold};
    auto found = m_fonts.find(key);
    if (found != m_fonts.end())
        return found->second;
    if (m_fonts.size() >= MaxFonts) {
        m_fonts.clear();
        m_checkedRuns.clear(); // they point into the fonts' entries
        ++m_fontsCleared;
    }
    QFont font(key.family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return m_fonts.emplace(std::move(key), FontEntry{font, nullptr}).first->second;
}

const QFont &RtfRenderer::font(const QString &family, int pixels, bool bold) const
{
    return fontEntry(family, pixels, bold).font;
}

RtfLayout RtfRenderer::layout(const RtfDocument &document, int dpi) const
{
    RtfLayout result;
    if (m_quickLayout && quickLayout(document, dpi, result))
        return result;
    return shapedLayout(document, dpi);
}

RtfLayout RtfRenderer::shapedLayout(const RtfDocument &document, int dpi) const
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

// What the quick layout knows of one font: for each quick character its
// glyph, advance and glyph box as the shaper gives them alone, and which
// pairs of them the shaper places as the two alone (no kerning, ligature or
// contextual form).
struct RtfRenderer::QuickFont {
    bool usable = false;
    QGlyphRun prototype; // a glyph run the shaper made in this font: its raw font and flags
    qreal ascent = 0;
    qreal descent = 0;
    std::array<quint32, QuickCount> glyph{};
    std::array<qreal, QuickCount> advance{};
    std::array<qreal, QuickCount> overhang{}; // counted in the width when last on the line
    std::array<QRectF, QuickCount> box{};
    std::array<std::bitset<QuickCount>, QuickCount> pairs{}; // pairs[a][b]: b after a
};

namespace {

struct Shaped {
    QList<QGlyphRun> runs;
    qreal width = 0;   // counts the ink beyond the last advance
    qreal advance = 0; // the glyphs' advances
    qreal ascent = 0;
    qreal descent = 0;
};

Shaped shapeAlone(const QString &text, const QFont &font)
{
    QTextLayout::FormatRange range;
    range.start = 0;
    range.length = static_cast<int>(text.size());
    range.format.setFont(font);
    QTextLayout shaper(text, font);
    const QTextLine line = shapeOneLine(shaper, {range});
    return {shaper.glyphRuns(0, range.length), line.naturalTextWidth(), line.horizontalAdvance(),
            line.ascent(), line.descent()};
}

} // namespace

std::shared_ptr<const RtfRenderer::QuickFont> RtfRenderer::calibrate(const QFont &font)
{
    auto quick = std::make_shared<QuickFont>();
    const Shaped zero = shapeAlone(QStringLiteral("0"), font);
    if (zero.runs.size() != 1 || zero.runs.front().glyphIndexes().size() != 1 ||
        zero.runs.front().positions().front() != QPointF(0, zero.ascent))
        return quick;
    quick->prototype = zero.runs.front();
    quick->ascent = zero.ascent;
    quick->descent = zero.descent;
    const QRawFont raw = quick->prototype.rawFont();
    // The shaper's glyphs of a text, when it made one run in the font itself.
    const auto glyphsOf = [&](const Shaped &shaped) -> const QGlyphRun * {
        if (shaped.runs.size() != 1 || shaped.runs.front().rawFont() != raw ||
            shaped.runs.front().flags() != quick->prototype.flags() || shaped.ascent != quick->ascent ||
            shaped.descent != quick->descent)
            return nullptr;
        return &shaped.runs.front();
    };

    // Each character alone gives its glyph and advance, and the ink that it
    // puts beyond its advance, which the line's width counts at its end; a
    // blank (never last, and not counted when it is) comes between two zeros.
    std::bitset<QuickCount> known;
    for (std::size_t i = 0; i < QuickCount; ++i) {
        const QChar c = QLatin1Char(QuickChars[i]);
        const bool blank = c == QLatin1Char(' ');
        const Shaped shaped = shapeAlone(blank ? QStringLiteral("0 0") : QString(c), font);
        const QGlyphRun *glyphs = glyphsOf(shaped);
        const qsizetype at = blank ? 1 : 0;
        if (!glyphs || glyphs->glyphIndexes().size() != 2 * at + 1 ||
            glyphs->positions().front() != QPointF(0, quick->ascent))
            continue;
        quick->glyph[i] = glyphs->glyphIndexes()[at];
        quick->advance[i] = blank ? shaped.advance - 2 * quick->advance[ZeroIndex] : shaped.advance;
        quick->overhang[i] = blank ? 0 : shaped.width - shaped.advance;
        quick->box[i] = raw.boundingRect(quick->glyph[i]);
        known.set(i);
    }

    // Each pair: the two glyphs, the second one advance further, and (unless
    // it ends in a blank) the width of the two.
    for (std::size_t a = 0; a < QuickCount; ++a) {
        for (std::size_t b = 0; b < QuickCount; ++b) {
            if (!known[a] || !known[b])
                continue;
            const Shaped shaped =
                shapeAlone(QString(QLatin1Char(QuickChars[a])) + QLatin1Char(QuickChars[b]), font);
            const QGlyphRun *glyphs = glyphsOf(shaped);
            if (!glyphs || glyphs->glyphIndexes() != QList<quint32>{quick->glyph[a], quick->glyph[b]} ||
                glyphs->positions() !=
                    QList<QPointF>{QPointF(0, quick->ascent), QPointF(quick->advance[a], quick->ascent)})
                continue;
            if (QuickChars[b] != ' ' &&
                shaped.width != quick->advance[a] + quick->advance[b] + quick->overhang[b])
                continue;
            quick->pairs[a].set(b);
        }
    }
    quick->usable = true;
    return quick;
}

// Lays the document out from the fonts' quick glyphs, as shapedLayout()
// would; false where it cannot be known to give the same.
bool RtfRenderer::quickLayout(const RtfDocument &document, int dpi, RtfLayout &result) const
{
    if (document.runs.empty())
        return false;
    RunFonts runFonts;
    runFonts.reserve(document.runs.size());
    const RtfRun *lastFilled = nullptr;
    qreal ascent = 0;
    qreal descent = 0;
    const QuickFont *previousFont = nullptr;
    int previous = -1;
    const std::size_t fontsCleared = m_fontsCleared; // when they are, the fonts seen so far are gone
    for (const RtfRun &run : document.runs) {
        const FontEntry &entry = fontEntry(run.family, pixelSize(run.halfPoints, dpi), run.bold);
        if (!entry.quick)
            entry.quick = calibrate(entry.font);
        const QuickFont &quick = *entry.quick;
        if (!quick.usable || m_fontsCleared != fontsCleared)
            return false;
        // Runs in one font may be shaped as one: their meeting is a pair too.
        if (!run.text.isEmpty() && (!previousFont || previousFont != &quick))
            previous = -1;
        for (const QChar c : run.text) {
            const int index = quickIndex(c);
            if (index < 0 || (previous >= 0 && !quick.pairs[std::size_t(previous)][std::size_t(index)]))
                return false;
            previous = index;
        }
        if (!run.text.isEmpty()) {
            previousFont = &quick;
            lastFilled = &run;
            ascent = std::max(ascent, quick.ascent);
            descent = std::max(descent, quick.descent);
        }
        runFonts.emplace_back(&quick, run.text.isEmpty());
    }
    // A blank at the end of the line does not count in its width.
    if (!lastFilled || lastFilled->text.back() == QLatin1Char(' '))
        return false;
    auto checked = std::find_if(m_checkedRuns.begin(), m_checkedRuns.end(),
                                [&](const auto &entry) { return entry.first == runFonts; });
    if (checked != m_checkedRuns.end() && !checked->second)
        return false;

    result.alignment = document.alignment;
    result.dpi = dpi;
    qreal x = 0;
    for (std::size_t r = 0; r < document.runs.size(); ++r) {
        const RtfRun &run = document.runs[r];
        if (run.text.isEmpty())
            continue;
        const QuickFont &quick = *runFonts[r].first;
        QList<quint32> indexes;
        QList<QPointF> positions;
        indexes.reserve(run.text.size());
        positions.reserve(run.text.size());
        QRectF ink;
        for (const QChar c : run.text) {
            const auto index = std::size_t(quickIndex(c));
            const QPointF at(x, ascent);
            indexes.append(quick.glyph[index]);
            positions.append(at);
            ink |= quick.box[index].translated(at);
            x += quick.advance[index];
        }
        QGlyphRun glyphs = quick.prototype;
        glyphs.setGlyphIndexes(indexes);
        glyphs.setPositions(positions);
        result.inkBounds |= ink;
        result.pieces.push_back({glyphs, run.colour});
    }
    const QuickFont &lastFont = *runFonts[std::size_t(lastFilled - document.runs.data())].first;
    result.width = x + lastFont.overhang[std::size_t(quickIndex(lastFilled->text.back()))];
    result.height = ascent + descent;

    if (checked == m_checkedRuns.end()) {
        // The first document with these fonts is laid out both ways; the quick
        // layout stands for them only when the two agree.
        constexpr std::size_t MaxChecked = 64;
        if (m_checkedRuns.size() >= MaxChecked)
            m_checkedRuns.clear();
        RtfLayout shaped = shapedLayout(document, dpi);
        const bool same = sameLayout(shaped, result);
        if (m_fontsCleared == fontsCleared)
            m_checkedRuns.emplace_back(std::move(runFonts), same);
        if (!same) {
            result = std::move(shaped);
            return true;
        }
    }
    ++m_quickLayouts;
    return true;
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
