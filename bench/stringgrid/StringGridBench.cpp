// Cost of the grid's repaint per tick on a maximised window: a row appended
// and scrolled into view, then either a full repaint or the repaint of the
// rows that changed. The cell painter draws a little text, so the figures
// show the grid's share against a cheap painter. Then the same ticks with Qt's
// global thread pool at its default size and at one thread, alternating, as a
// ratio of the process's CPU time (helper threads included). Prints
// "NAME: VALUE" lines.

#include "platform/stringgrid/StringGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QStaticText>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int ticks = 300;

struct Figures {
    double msPerTick;
    double cpuMsPerTick;
    double cellsPerTick;
};

const char *repaintName(bool onlyChangedRows)
{
    return onlyChangedRows ? "invalidateFrom(row)" : "invalidate()";
}

Figures run(StringGrid &grid, GridModel &model, bool onlyChangedRows, long &cells)
{
    QElapsedTimer wall;
    wall.start();
    const std::clock_t cpu = std::clock();
    cells = 0;
    for (int tick = 0; tick < ticks; ++tick) {
        grid.suspendRedraw();
        model.setRowCount(model.rowCount() + 1);
        model.setRow(model.rowCount() - 1);
        grid.resumeRedraw();
        if (onlyChangedRows)
            grid.invalidateFrom(model.rowCount() - 1);
        else
            grid.invalidate();
        // Paint now, as the window's update timer would.
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&grid, &request);
    }
    const double cpuMs = 1000.0 * double(std::clock() - cpu) / CLOCKS_PER_SEC;
    return {double(wall.nsecsElapsed()) / 1e6 / ticks, cpuMs / ticks, double(cells) / ticks};
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    GridModel model;
    model.setColCount(5);
    for (int c = 1; c < 5; ++c)
        model.setColWidth(c, 460);
    model.setRowCount(1000);
    model.setFixedRows(1);

    StringGrid grid(model);
    long cells = 0;
    const QStaticText text(QStringLiteral("in: 12345; out: 67890"));
    grid.onDrawCell = [&](QPainter &painter, int, int row, const QRect &rect) {
        ++cells;
        painter.setPen(row == 0 ? Qt::white : Qt::red);
        painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
        painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
        painter.setPen(Qt::white);
        painter.drawStaticText(rect.left() + 2, rect.top() + 2, text);
    };
    grid.resize(1920, 1080);
    grid.show();
    QCoreApplication::processEvents();

    for (const bool changedOnly : {false, true}) {
        const Figures f = run(grid, model, changedOnly, cells);
        const char *repaint = repaintName(changedOnly);
        std::printf("stringgrid %s wall ms per tick: %.3f\n", repaint, f.msPerTick);
        std::printf("stringgrid %s cpu ms per tick: %.3f\n", repaint, f.cpuMsPerTick);
        std::printf("stringgrid %s cells per tick: %.1f\n", repaint, f.cellsPerTick);
    }

    // The program caps the pool at one thread; is that still worth it?
    constexpr int rounds = 5;
    const int idealThreads = QThread::idealThreadCount();
    std::printf("stringgrid default pool threads: %d\n", idealThreads);
    for (const bool changedOnly : {false, true}) {
        std::vector<double> pooled, single;
        for (int round = 0; round < rounds; ++round) {
            for (const int threads : {idealThreads, 1}) {
                QThreadPool::globalInstance()->setMaxThreadCount(threads);
                const Figures f = run(grid, model, changedOnly, cells);
                (threads == 1 ? single : pooled).push_back(f.cpuMsPerTick);
            }
        }
        const auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        const char *repaint = repaintName(changedOnly);
        std::printf("stringgrid %s cpu ms per tick, default pool: %.3f\n", repaint, median(pooled));
        std::printf("stringgrid %s cpu ms per tick, pool of 1: %.3f\n", repaint, median(single));
        std::printf("stringgrid %s cpu pool of 1 / default pool: %.2f\n", repaint,
                    median(single) / median(pooled));
    }
    return 0;
}
