// The program's window with a long table: as the program starts, then, once
// the first tick has built the columns, the given number of rows as days of
// ticks would have left them (each interface's rates varying from row to
// row), before the ticks go on. For timing what a screen reader's questions
// cost at that many rows (bench/flatreview/run).

#include "app/Startup.h"
#include "myForm.h"
#include "platform/stringgrid/StringGrid.h"

#include <QTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 0;
    if (rows < 1) {
        std::fprintf(stderr, "usage: %s ROWS\n", argv[0]);
        return 2;
    }
    const auto app = startApplication(argc, argv, true);
    TForm1 form;
    app->MainForm = &form;
    form.show();

    QTimer fill;
    QObject::connect(&fill, &QTimer::timeout, [&] {
        TrafficTable &cells = form.Cells;
        if (cells.colCount() < 2 || cells.rowCount() < 2)
            return;
        fill.stop();
        const int start = cells.rowCount();
        cells.setRowCount(start + rows);
        for (int r = start; r < start + rows; ++r) {
            cells.setTime(r, r % 86400);
            for (int c = 1; c < cells.colCount(); ++c)
                cells.setRates(c, r, static_cast<std::uint32_t>(r % 997), static_cast<std::uint32_t>(c),
                               1000);
        }
        form.grid->update();
        std::printf("filled %d rows\n", cells.rowCount() - 1);
        std::fflush(stdout);
    });
    fill.start(50);
    return app->exec();
}
