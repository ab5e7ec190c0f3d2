// The least a Qt Widgets window does for one tick of the monitor maximised at
// 100 ms with auto scroll: read the interface table (the size call and the
// rows call), move the rows up by one on the window system's side, and paint
// the new row: a background and one figure a column, 17 columns of 112
// pixels. No grid, no model, no edit box, no scroll bars, no accessibility.
// Whatever the program spends beyond this probe is its own; what the probe
// spends is the floor of Qt and the window system for that tick.

#include "sampling/InterfaceReader.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int RowHeight = 18;
constexpr int Columns = 17;
constexpr int ColumnWidth = 112;

class Rows : public QWidget {
public:
    Rows()
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_font.setPixelSize(13);
        connect(&m_timer, &QTimer::timeout, this, &Rows::tick);
        m_timer.start(100);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setFont(m_font);
        const QRect area = event->rect();
        painter.fillRect(area, QColor(183, 183, 183));
        const int firstRow = area.top() / RowHeight;
        for (int row = firstRow; row * RowHeight <= area.bottom(); ++row)
            for (int col = 0; col < Columns; ++col)
                painter.drawText(QRect(col * ColumnWidth, row * RowHeight, ColumnWidth - 2, RowHeight),
                                 Qt::AlignRight | Qt::AlignVCenter, QString::number(m_ticks + col));
    }

private:
    void tick()
    {
        ReadInterfaceTable(m_sample, GetIfTable);
        ++m_ticks;
        const int used = height() / RowHeight * RowHeight;
        scroll(0, -RowHeight, QRect(0, 0, width(), used));
        update(0, used - RowHeight, width(), RowHeight);
    }

    QTimer m_timer;
    QFont m_font;
    TMIBIfArray m_sample;
    int m_ticks = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Rows rows;
    rows.setWindowTitle(QStringLiteral("Zelvo floor probe"));
    rows.showMaximized();
    return app.exec();
}
