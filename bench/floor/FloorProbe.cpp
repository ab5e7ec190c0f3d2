// The least a Qt Widgets window does for one tick of the monitor maximised at
// 100 ms with auto scroll: read the interface table (the size call and the
// rows call), move the rows up by one on the window system's side, and paint
// the new row: a background and one figure a column, 17 columns of 112
// pixels. No grid, no model, no edit box, no scroll bars, no accessibility.
// Whatever the program spends beyond this probe is its own; what the probe
// spends is the floor of Qt and the window system for that tick.

#include "ProbeRows.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <climits>

namespace {

constexpr int RowHeight = ProbeRows::RowHeight;

class Rows : public QWidget {
public:
    Rows()
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        connect(&m_timer, &QTimer::timeout, this, &Rows::tick);
        m_timer.start(100);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        m_rows.paint(painter, event->rect(), INT_MAX, [this](int) { return m_rows.ticks(); });
    }

private:
    void tick()
    {
        m_rows.tick();
        const int used = height() / RowHeight * RowHeight;
        scroll(0, -RowHeight, QRect(0, 0, width(), used));
        update(0, used - RowHeight, width(), RowHeight);
    }

    ProbeRows m_rows;
    QTimer m_timer;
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
