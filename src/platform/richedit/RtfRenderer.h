#pragma once
// Draws a parsed rich-text document into a rectangle given in twips, the way
// the hidden rich-text control of the cell painter formats a range: one line,
// no word wrap, starting at the rectangle's top, aligned by the paragraph,
// cut at the rectangle's edges. Twips become device pixels by the painter
// device's own dots per inch (pixels = twips * dpi / 1440).
//
// Laying out (shaping the runs into glyphs) and drawing are separate steps, so
// that a caller can keep the layout of a document that it paints repeatedly;
// drawing a kept layout gives the same pixels as laying out afresh.

#include "RtfDocument.h"

#include <QColor>
#include <QFont>
#include <QGlyphRun>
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

class RtfRenderer {
public:
    RtfRenderer();

    // What the control itself is set to: its background, and the colour and
    // family of text whose document names none.
    void setBackgroundColor(const QColor &colour) { m_background = colour; }
    QColor backgroundColor() const { return m_background; }
    void setDefaultTextColor(const QColor &colour) { m_defaultText = colour; }
    void setDefaultFamily(const QString &family) { m_defaultFamily = family; }

    RtfLayout layout(const RtfDocument &document, int dpi) const;

    // Fills eraseRect (device pixels; nothing when it is empty) with the
    // background, then draws the layout into twipsRect. The layout should have
    // been made for the device's vertical dots per inch.
    void draw(QPainter &painter, const RtfLayout &layout, const QRect &twipsRect,
              const QRect &eraseRect = QRect()) const;
    // Lays out for the painter's device and draws in one go.
    void draw(QPainter &painter, const RtfDocument &document, const QRect &twipsRect,
              const QRect &eraseRect = QRect()) const;

    // Rounds to the nearest pixel; the right and bottom edges stay exclusive.
    static QRect twipsToPixels(const QRect &twips, int dpiX, int dpiY);
    // Font size in pixels for a size in half points.
    static int pixelSize(int halfPoints, int dpi);

private:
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
