// What the floor probes share: the tick's reading of the interface table and
// the rows it shows, a background and one figure a column, 17 columns of 112
// pixels, a row of 18 pixels a tick.
#pragma once

#include "sampling/InterfaceReader.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>

#include <algorithm>

class ProbeRows {
public:
    static constexpr int RowHeight = 18;

    ProbeRows() { m_font.setPixelSize(13); }

    void tick()
    {
        ReadInterfaceTable(m_sample, GetIfTable);
        ++m_ticks;
    }

    int ticks() const { return m_ticks; }

    // Fills `area` and draws the figures of its rows up to `lastRow`, row r's
    // starting at tickOf(r).
    template <class TickOf> void paint(QPainter &painter, const QRect &area, int lastRow, TickOf tickOf) const
    {
        painter.setFont(m_font);
        painter.fillRect(area, QColor(183, 183, 183));
        lastRow = std::min(lastRow, area.bottom() / RowHeight);
        for (int row = area.top() / RowHeight; row <= lastRow; ++row)
            for (int col = 0; col < Columns; ++col)
                painter.drawText(QRect(col * ColumnWidth, row * RowHeight, ColumnWidth - 2, RowHeight),
                                 Qt::AlignRight | Qt::AlignVCenter, QString::number(tickOf(row) + col));
    }

private:
    static constexpr int Columns = 17;
    static constexpr int ColumnWidth = 112;

    QFont m_font;
    TMIBIfArray m_sample;
    int m_ticks = 0;
};
