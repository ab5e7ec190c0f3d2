#include "render/CellPainter.h"

#include <QPaintDevice>
#include <QPainter>

CellPainter::CellPainter(std::size_t cacheCapacity) : m_capacity(cacheCapacity)
{
    m_renderer.setBackgroundColor(QColor::fromRgb(Background));
    m_renderer.setDefaultTextColor(Qt::white); // the control's own font colour
}

void CellPainter::paint(QPainter &painter, int col, int row, const QRect &rect, std::string_view cellText,
                        int pixelsPerInch)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    const int left = rect.x();
    const int top = rect.y();
    const int right = rect.x() + rect.width();
    const int bottom = rect.y() + rect.height();

    // The two separators: the bottom edge from (left, bottom - 1) and the
    // right edge from (right - 1, top), each up to its exclusive end point.
    const QColor line = QColor::fromRgb(row == 0 ? HeaderLine : CellLine);
    painter.fillRect(QRect(left, bottom - 1, right - left, 1), line);
    painter.fillRect(QRect(right - 1, top, 1, bottom - top), line);

    // The renderer's rectangle: one pixel in from the left and right, two
    // below the bottom, then scaled to twips.
    const int k = twipsFactor(pixelsPerInch);
    const QRect adjusted(left + 1, top, (right - 1) - (left + 1), (bottom + 2) - top);
    const QRect twips(adjusted.x() * k, adjusted.y() * k, adjusted.width() * k, adjusted.height() * k);

    // What lay under the cell is erased inside its two lines, so that a repaint
    // that did not erase the grid shows no earlier text.
    const QRect inside(left, top, right - left - 1, bottom - top - 1);

    const CellKind kind = cellKind(col, row);
    const auto [layout, raster] = layoutFor(kind, cellText, painter.device()->logicalDpiY());
    m_renderer.draw(painter, layout, twips, inside, raster);
}

std::pair<const RtfLayout &, RtfRaster *> CellPainter::layoutFor(CellKind kind, std::string_view cellText,
                                                                 int dpi)
{
    if (m_capacity == 0) {
        m_scratch = m_renderer.layout(parseRtf(cellDocument(kind, cellText)), dpi);
        return {m_scratch, nullptr};
    }
    m_key.assign(1, static_cast<char>('0' + static_cast<int>(kind)));
    m_key.append(cellText);

    auto found = m_index.find(m_key);
    if (found != m_index.end()) {
        m_entries.splice(m_entries.begin(), m_entries, found->second);
        Entry &entry = *found->second;
        if (entry.layout.dpi != dpi) {
            entry.layout = m_renderer.layout(entry.document, dpi);
            entry.raster.clear();
        }
        return {entry.layout, &entry.raster};
    }

    if (m_entries.size() >= m_capacity) {
        m_index.erase(m_entries.back().key);
        m_entries.pop_back();
    }
    Entry entry{m_key, parseRtf(cellDocument(kind, cellText)), {}, {}};
    entry.layout = m_renderer.layout(entry.document, dpi);
    m_entries.push_front(std::move(entry));
    m_index.emplace(m_entries.front().key, m_entries.begin());
    return {m_entries.front().layout, &m_entries.front().raster};
}
