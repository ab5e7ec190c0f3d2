// What the accessible table costs the grid: a row appended (one shape change
// of the model, as a tick makes) on a plain grid and on an accessible one
// with no tool listening and with one, and a tool's question for the newest
// row's cell, each at 10 rows and at 1,000,000. Offscreen; prints figures.

#include "platform/stringgrid/StringGrid.h"
#include "platform/stringgrid/StringGridAccessible.h"

#include <QAccessible>
#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

double threadMicros()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

bool g_listening = false;
bool listening()
{
    return g_listening;
}
void heard(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::TableModelChanged)
        event->accessibleInterface()->tableInterface()->modelChange(
            static_cast<QAccessibleTableModelChangeEvent *>(event));
}

enum class Kind { Plain, Accessible, Listened };

struct Grid {
    GridModel model;
    std::unique_ptr<StringGrid> widget;
    Grid(Kind kind, int rows)
    {
        model.setColCount(9);
        model.setRowCount(rows + 1);
        model.setFixedRows(1);
        widget = std::make_unique<StringGrid>(model);
        widget->resize(800, 600);
        if (kind != Kind::Plain)
            GridAccessibility::install(widget.get(), QStringLiteral("bench"),
                                       [](int col, int row) { return QString::number(col * 1000 + row); });
    }
    ~Grid() { widget.reset(); }
};

// Median CPU microseconds of one appended row, over batches of 1000.
double appendMicros(Kind kind, int rows)
{
    g_listening = kind == Kind::Listened;
    Grid grid(kind, rows);
    std::vector<double> batches;
    for (int b = 0; b < 21; ++b) {
        const double t0 = threadMicros();
        for (int i = 0; i < 1000; ++i)
            grid.model.setRowCount(grid.model.rowCount() + 1);
        batches.push_back((threadMicros() - t0) / 1000);
    }
    g_listening = false;
    std::nth_element(batches.begin(), batches.begin() + 10, batches.end());
    return batches[10];
}

// Median CPU microseconds of asking for the newest row's first rate cell and
// its text, over batches of 1000 questions.
double queryMicros(int rows)
{
    Grid grid(Kind::Accessible, rows);
    QAccessibleTableInterface *table =
        QAccessible::queryAccessibleInterface(grid.widget.get())->tableInterface();
    std::vector<double> batches;
    for (int b = 0; b < 21; ++b) {
        const double t0 = threadMicros();
        for (int i = 0; i < 1000; ++i) {
            QAccessibleInterface *cell = table->cellAt(table->rowCount() - 1 - i % 10, 1);
            if (cell->text(QAccessible::Name).isEmpty())
                return -1;
        }
        batches.push_back((threadMicros() - t0) / 1000);
    }
    std::nth_element(batches.begin(), batches.begin() + 10, batches.end());
    return batches[10];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    GridAccessibility::setClient({listening, heard});
    appendMicros(Kind::Plain, 10); // warms the caches and Qt's first-use paths
    double plain = 0, accessible = 0;
    for (const int rows : {10, 1000000}) {
        plain = appendMicros(Kind::Plain, rows);
        accessible = appendMicros(Kind::Accessible, rows);
        std::printf("accessible append us at %d rows, plain grid: %.3f\n", rows, plain);
        std::printf("accessible append us at %d rows, no tool: %.3f\n", rows, accessible);
        std::printf("accessible append us at %d rows, a tool listening: %.3f\n", rows,
                    appendMicros(Kind::Listened, rows));
        std::printf("accessible newest cell query us at %d rows: %.3f\n", rows, queryMicros(rows));
    }
    std::printf("accessible append no tool / plain grid at 1000000 rows: %.2f\n", accessible / plain);
    return 0;
}
