// Paints the visible cells of a maximised window (60 rows of 17 columns at
// 96 dpi) into an image, tick after tick, the way the grid repaints while it
// scrolls one row per tick, and prints the median cost of one cell, without
// and with the painter's document cache. Costs are the thread's CPU time, so
// that other work on the machine does not count.

#include "render/CellPainter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace {

double threadCpuMicros()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

constexpr int Columns = 17;
constexpr int Rows = 60;
constexpr int ColWidth = 1920 / Columns;
constexpr int RowHeight = 18;
constexpr int Dpi = 96;
constexpr int Ticks = 40;

std::string rate(std::uint64_t in, std::uint64_t out)
{
    std::string text;
    appendRateFragment(text, in, out);
    return text;
}

std::string timeOfRow(int row)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", 10 + row / 3600 % 12, row / 60 % 60, row % 60);
    return text;
}

// The table's rows: most interfaces idle, a few busy.
std::vector<std::vector<std::string>> makeTable(int rows)
{
    std::mt19937 random(1);
    std::vector<std::vector<std::string>> table(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        auto &row = table[static_cast<std::size_t>(r)];
        row.push_back(timeOfRow(r));
        for (int c = 1; c < Columns; ++c) {
            const bool busy = c % 4 == 1;
            row.push_back(busy ? rate(random() % 20000, random() % 9000)
                               : rate(0, random() % 3 == 0 ? 1 : 0));
        }
    }
    return table;
}

// The median over ticks of one tick's time divided by its cells, in µs.
double medianCellMicros(CellPainter &painter, const std::vector<std::vector<std::string>> &table)
{
    QImage image(Columns * ColWidth, (Rows + 1) * RowHeight, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    std::vector<double> perCell;
    for (int tick = 0; tick < Ticks; ++tick) {
        QPainter p(&image);
        const double start = threadCpuMicros();
        for (int c = 0; c < Columns; ++c) {
            const QRect header(c * ColWidth, 0, ColWidth, RowHeight);
            painter.paint(p, c, 0, header, c == 0 ? "Time" : "Network adapter " + std::to_string(c), Dpi);
        }
        // Scrolled to the newest row: the visible rows move up one per tick.
        for (int r = 1; r <= Rows; ++r) {
            const auto &row = table[static_cast<std::size_t>(tick + r)];
            for (int c = 0; c < Columns; ++c)
                painter.paint(p, c, tick + r, QRect(c * ColWidth, r * RowHeight, ColWidth, RowHeight),
                              row[static_cast<std::size_t>(c)], Dpi);
        }
        perCell.push_back((threadCpuMicros() - start) / ((Rows + 1) * Columns));
    }
    std::sort(perCell.begin(), perCell.end());
    return perCell[perCell.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const auto table = makeTable(Ticks + Rows + 1);

    CellPainter uncached(0);
    CellPainter cached;
    std::printf("cells per tick: %d\n", (Rows + 1) * Columns);
    std::printf("cell paint us median: %.2f (uncached: parse and shape every cell)\n",
                medianCellMicros(uncached, table));
    std::printf("cell paint us median: %.2f (cached)\n", medianCellMicros(cached, table));
    return 0;
}
