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
    const QFont &font(const QString &family, int pixels, bool bold) const;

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
    mutable std::unordered_map<FontKey, QFont, FontKeyHash> m_fonts;
};
