#pragma once
// Draws a parsed rich-text document into a rectangle given in twips, the way
// the hidden rich-text control of the cell painter formats a range: one line,
// no word wrap, starting at the rectangle's top, aligned by the paragraph,
// cut at the rectangle's edges. Twips become device pixels by the painter
// device's own dots per inch (pixels = twips * dpi / 1440).
//
// Laying out (shaping the runs into glyphs) and drawing are separate steps, so
// that a caller can keep the layout of a document that it paints repeatedly;
// drawing a kept layout gives the same pixels as laying out afresh. A kept
// layout may also keep its pixels (RtfRaster), copied in place of drawing the
// glyphs wherever that gives the same result.

#include "platform/richedit/RtfDocument.h"

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QString>
#include <memory>
#include <unordered_map>
#include <vector>

class QPainter;

// A document shaped for one vertical resolution, positioned at the origin:
// the line's top at y = 0, its start at x = 0.
struct RtfLayout {
    struct Piece {
        QGlyphRun glyphs;
        std::optional<QRgb> colour;
    };
    std::vector<Piece> pieces;
    qreal width = 0;  // advance of the whole line
    qreal height = 0; // ascent + descent of the line
    QRectF inkBounds; // where any glyph puts ink
    RtfAlignment alignment = RtfAlignment::Left;
    int dpi = 0; // the resolution the fonts were sized for
};

// A layout's text drawn once on the background, for one kind of target image.
struct RtfRaster {
    QImage pixels; // the pixels the text changes (null when it has no ink)
    QPoint offset; // their top-left relative to the layout's origin
    QImage::Format format = QImage::Format_Invalid;
    QRgb background = 0;
    bool made = false;
    bool usable = false;
    bool drawnOnce = false; // the pixels are kept from the layout's second draw on
    void clear() { *this = RtfRaster(); }
};

class RtfRenderer {
public:
    RtfRenderer();

    // What the control itself is set to: its background, and the colour of
    // text whose document names none (its family is m_defaultFamily's).
    void setBackgroundColor(const QColor &colour) { m_background = colour; }
    void setDefaultTextColor(const QColor &colour) { m_defaultText = colour; }

    RtfLayout layout(const RtfDocument &document, int dpi) const;

    // A document whose text is made only of digits and the few other
    // characters of times and rates is laid out from each character's glyph
    // and advance, looked up once per font, instead of being shaped: only
    // where shaping those characters in pairs gives the glyphs and advances
    // of each alone, and once per sequence of fonts only after a first
    // document laid out both ways agreed. The layout is the shaper's. On by
    // default; off, every document is shaped (to compare the two).
    void setQuickLayout(bool on) { m_quickLayout = on; }
    // How many layouts were made the quick way.
    std::size_t quickLayouts() const { return m_quickLayouts; }

    // Fills eraseRect (device pixels; nothing when it is empty) with the
    // background, then draws the layout into twipsRect. The layout should have
    // been made for the device's vertical dots per inch.
    // With a raster, text that lies wholly inside the erased area is copied
    // from it (made when the layout is drawn the second time) instead of
    // being drawn glyph by glyph; the pixels are the same. The raster belongs
    // to this layout.
    void draw(QPainter &painter, const RtfLayout &layout, const QRect &twipsRect,
              const QRect &eraseRect = QRect(), RtfRaster *raster = nullptr) const;

    // Rounds to the nearest pixel; the right and bottom edges stay exclusive.
    static QRect twipsToPixels(const QRect &twips, int dpiX, int dpiY);
    // Font size in pixels for a size in half points.
    static int pixelSize(int halfPoints, int dpi);

private:
    void drawGlyphs(QPainter &painter, const RtfLayout &layout, QPointF origin) const;
    void makeRaster(const RtfLayout &layout, QImage::Format format, RtfRaster &raster) const;
    bool copyFromRaster(QPainter &painter, const RtfLayout &layout, QPoint origin, const QRect &plainArea,
                        RtfRaster &raster) const;
    struct QuickFont;
    struct FontEntry;
    const FontEntry &fontEntry(const QString &family, int pixels, bool bold) const;
    const QFont &font(const QString &family, int pixels, bool bold) const;
    RtfLayout shapedLayout(const RtfDocument &document, int dpi) const;
    bool quickLayout(const RtfDocument &document, int dpi, RtfLayout &result) const;
    static std::shared_ptr<const QuickFont> calibrate(const QFont &font);

    QColor m_background{Qt::white};
    QColor m_defaultText{Qt::black};
    QString m_defaultFamily{QStringLiteral("Arial")};

    struct FontKey {
        QString family;
        int pixels;
        bool bold;
        bool operator==(const FontKey &) const = default;
    };
    struct FontKeyHash {
        std::size_t operator()(const FontKey &key) const;
    };
    struct FontEntry {
        QFont font;
        mutable std::shared_ptr<const QuickFont> quick; // made when first asked for
    };
    mutable std::unordered_map<FontKey, FontEntry, FontKeyHash> m_fonts;
    mutable std::size_t m_fontsCleared = 0;
    // Each sequence of the runs' fonts (and whether a run is empty) seen by
    // the quick layout: whether it gave the shaper's layout.
    using RunFonts = std::vector<std::pair<const QuickFont *, bool>>;
    mutable std::vector<std::pair<RunFonts, bool>> m_checkedRuns;
    bool m_quickLayout = true;
    mutable std::size_t m_quickLayouts = 0;
};
