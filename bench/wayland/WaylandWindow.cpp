// The program's window as bench/wayland/run measures it: the real interface
// table, the interval set to 100 ms through its edit box (no input reaches a
// window of a headless compositor), maximised. After `settle` seconds it
// counts for `seconds` more the ticks and the cells the grid painted and
// prints them per tick; it runs on until it is ended.
//
//   zelvo_bench_wayland_window [settle [seconds]]

#include "app/Startup.h"
#include "myForm.h"
#include "platform/stringgrid/StringGrid.h"

#include <QLineEdit>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    const int settle = argc > 1 ? std::atoi(argv[1]) : 5;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 20;
    const auto app = startApplication(argc, argv, true);

    TForm1 form;
    app->MainForm = &form;
    form.txtInterval->setText(QStringLiteral("100"));
    form.showMaximized();

    long ticks = 0, cells = 0;
    bool counting = false;
    QObject::connect(form.timer, &QTimer::timeout, [&] { ticks += counting; });
    const StringGrid::DrawCellHandler draw = form.grid->onDrawCell;
    form.grid->onDrawCell = [&](QPainter &painter, int col, int row, const QRect &rect) {
        cells += counting;
        draw(painter, col, row, rect);
    };
    QTimer::singleShot(settle * 1000, [&] { counting = true; });
    QTimer::singleShot((settle + seconds) * 1000, [&] {
        std::printf("client size: %d x %d\n", form.width(), form.height());
        std::printf("grid viewport: %d x %d\n", form.grid->viewport()->width(),
                    form.grid->viewport()->height());
        std::printf("ticks: %ld\n", ticks);
        std::printf("cells painted per tick: %.1f\n", ticks ? static_cast<double>(cells) / ticks : 0.0);
        std::printf("rows shown: %d\n", form.grid->visibleRowCount());
        std::fflush(stdout);
        counting = false;
    });
    return app->exec();
}
