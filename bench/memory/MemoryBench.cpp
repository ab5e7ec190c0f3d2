// An hour of ticks at 100 ms (36,000 rows) over 16 interfaces, driven as fast
// as they run: once through the table's tick alone, once through the real
// window (offscreen, 1920 x 1080, painting as it goes, for two hours). Prints
// the resident memory before and after and the growth per row, as
// "NAME: VALUE" lines. Configured as the program is: freed memory kept.

#include "myForm.h"
#include "platform/forms/Application.h"
#include "platform/runtime/MemoryPolicy.h"
#include "sampling/InterfaceReader.h"

#include <QCoreApplication>
#include <QLineEdit>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr int Interfaces = 16;
constexpr int Rows = 36000;
constexpr std::uint32_t IntervalMs = 100;

long residentBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10) * 1024;
    }
    return 0;
}

DWORD g_tick = 0;

// Sixteen interfaces whose counters move by a different amount each tick.
DWORD scriptedTable(MIB_IFTABLE *table, DWORD *size, BOOL)
{
    const DWORD needed = ifTableSize(Interfaces);
    if (!table || *size < needed) {
        *size = needed;
        return ERROR_INSUFFICIENT_BUFFER;
    }
    ++g_tick;
    table->dwNumEntries = Interfaces;
    for (DWORD i = 0; i < Interfaces; ++i) {
        MIB_IFROW &row = table->table[i];
        row = MIB_IFROW{};
        std::snprintf(reinterpret_cast<char *>(row.bDescr), MAXLEN_IFDESCR, "veth%u", i);
        row.dwInUcastPkts = g_tick * (100 + i * 37) + g_tick % 7;
        row.dwOutUcastPkts = g_tick * (50 + i * 11) + g_tick % 5;
    }
    return NO_ERROR;
}

// The tick's host without a window: the scripted table, nothing drawn.
struct ScriptedHost : SampleSource, TableView {
    void readSample(TMIBIfArray &sample) override { ReadInterfaceTable(sample, scriptedTable); }
    bool autoScroll() const override { return true; }
    std::uint64_t clockMs() const override { return std::uint64_t{g_tick} * IntervalMs; }
    int secondsOfDay() const override { return static_cast<int>(g_tick / 10 % 86400); }
};

void report(const char *what, long before, long after, int rows)
{
    std::printf("memory %s rss before MB: %.1f\n", what, before / 1e6);
    std::printf("memory %s rss after %d rows MB: %.1f\n", what, rows, after / 1e6);
    std::printf("memory %s bytes per row: %.1f\n", what, static_cast<double>(after - before) / rows);
}

void tableAlone()
{
    TrafficTable table;
    TMIBIfArray prev;
    std::uint64_t prevReadMs = 0;
    UdpTotals udp;
    ScriptedHost host;
    ReadInterfaceTable(prev, scriptedTable);
    updateTrafficTable(table, prev, prevReadMs, udp, host, host);
    const long before = residentBytes();
    const int rowsBefore = table.rowCount();
    while (table.rowCount() - rowsBefore < Rows)
        updateTrafficTable(table, prev, prevReadMs, udp, host, host);
    report("table", before, residentBytes(), table.rowCount() - rowsBefore);
    std::printf("memory table storage bytes per row: %.1f\n",
                static_cast<double>(table.storageBytes()) / (table.rowCount() - 1));
}

void wholeWindow()
{
    TForm1 form(scriptedTable);
    form.txtInterval->setText(QStringLiteral("100"));
    form.resize(1920, 1080);
    form.show();
    QCoreApplication::processEvents();
    form.timerTimer();
    QCoreApplication::processEvents();
    // The first hour also fills the cell painter's bounded cache of laid-out
    // documents; the second shows what a row costs once it is full.
    for (const char *what : {"window first hour", "window second hour"}) {
        const long before = residentBytes();
        const int rowsBefore = form.Cells.rowCount();
        // Paint after every tenth tick, as a busy event loop would coalesce them.
        for (int tick = 1; form.Cells.rowCount() - rowsBefore < Rows; ++tick) {
            form.timerTimer();
            if (tick % 10 == 0)
                QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        report(what, before, residentBytes(), form.Cells.rowCount() - rowsBefore);
    }
}

} // namespace

int main(int argc, char **argv)
{
    keepFreedMemory();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    tableAlone();
    TApplication app(argc, argv);
    wholeWindow();
    return 0;
}
