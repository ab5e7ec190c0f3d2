#pragma once
// Paints one grid cell: its bottom and right lines, then its text as a small
// rich-text document (see CellDocuments.h) through one shared renderer.
//
// Parsed and laid-out documents are kept in a bounded least-recently-used
// cache keyed by the cell's kind and text, so a cell whose text has not
// changed since it was last painted costs no parse and no shaping, and where
// possible its text is copied from pixels kept with it. Painting from the
// cache gives the same pixels as painting afresh.

#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfRenderer.h"
#include "render/CellDocuments.h"

#include <QColor>
#include <QRect>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

class QPainter;

class CellPainter {
public:
    static constexpr QRgb Background = 0xFFB70000;            // (183, 0, 0), the grid's colour
    static constexpr QRgb HeaderLine = 0xFFFFFFFF;            // white under and right of row 0
    static constexpr QRgb CellLine = 0xFFFF0000;              // red everywhere else
    static constexpr std::size_t DefaultCacheCapacity = 2048; // a full screen of cells, twice

    // A capacity of 0 keeps nothing: every cell is parsed and shaped anew.
    explicit CellPainter(std::size_t cacheCapacity = DefaultCacheCapacity);

    // rect is the cell in the painter's coordinates, in Qt's sense: x, y,
    // width and height, so its right and bottom edges (x + width, y + height)
    // are exclusive. pixelsPerInch is the screen's vertical dots per inch as
    // read at start-up; it scales the renderer's rectangle into twips, while
    // the renderer converts back with the painter device's own resolution.
    void paint(QPainter &painter, int col, int row, const QRect &rect, std::string_view cellText,
               int pixelsPerInch);

    std::size_t cachedDocuments() const { return m_entries.size(); }

private:
    struct Entry {
        std::string key;
        RtfDocument document;
        RtfLayout layout;
        RtfRaster raster;
    };
    // The cell's layout for the resolution, and its raster when cached.
    std::pair<const RtfLayout &, RtfRaster *> layoutFor(CellKind kind, std::string_view cellText, int dpi);

    RtfRenderer m_renderer;
    std::size_t m_capacity;
    std::list<Entry> m_entries;                                               // most recently used first
    std::unordered_map<std::string_view, std::list<Entry>::iterator> m_index; // views into m_entries' keys
    std::string m_key;                                                        // reused for lookups
    RtfLayout m_scratch; // the layout when nothing is cached
};
