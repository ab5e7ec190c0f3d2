#include "table/TrafficTick.h"

#include "sampling/PacketRate.h"

#include <cstring>

std::string describe(const MIB_IFROW &row)
{
    const void *nul = std::memchr(row.bDescr, 0, sizeof row.bDescr);
    const std::size_t n =
        nul ? static_cast<std::size_t>(static_cast<const BYTE *>(nul) - row.bDescr) : sizeof row.bDescr;
    return std::string(reinterpret_cast<const char *>(row.bDescr), n);
}

void clearTrafficTable(TrafficTable &table)
{
    table.setRowCount(0);
}

namespace {

void rebuildColumns(TrafficTable &table, const TMIBIfArray &sample, TickHost &host)
{
    table.setRowCount(0);
    table.setColCount(static_cast<int>(sample.size()) + 1);
    table.setHeader(0, "Time");
    for (std::size_t i = 0; i < sample.size(); ++i)
        table.setHeader(static_cast<int>(i) + 1, describe(sample[i]));
    host.fitColumns();
}

// Writes the rates of every position into the last row and keeps the sample
// as the previous one. A position the previous sample did not have starts
// from its own counters (rate 0).
void writeRates(TrafficTable &table, const TMIBIfArray &sample, TMIBIfArray &prev, std::uint32_t interval)
{
    const int row = table.rowCount() - 1;
    for (std::size_t i = 0; i < sample.size(); ++i) {
        if (i >= prev.size())
            prev.push_back(sample[i]);
        const MIB_IFROW &now = sample[i];
        const MIB_IFROW &before = prev[i];
        table.setRates(static_cast<int>(i) + 1, row, now.dwInUcastPkts - before.dwInUcastPkts,
                       now.dwOutUcastPkts - before.dwOutUcastPkts, interval);
        prev[i] = now;
    }
}

} // namespace

void updateTrafficTable(TrafficTable &table, TMIBIfArray &prev, TickHost &host)
{
    bool suspended = false;
    try {
        TMIBIfArray sample;
        host.readSample(sample);
        host.suspendRedraw();
        suspended = true;
        const bool rebuild = static_cast<int>(sample.size()) + 1 != table.colCount();
        if (rebuild)
            rebuildColumns(table, sample, host);
        table.setRowCount(table.rowCount() + 1);
        if (table.fixedRows() != 1)
            table.setFixedRows(1);
        const int row = table.rowCount() - 1;
        table.setTime(row, host.secondsOfDay());
        writeRates(table, sample, prev, host.intervalMs());
        if (host.autoScroll())
            table.setRow(row);
        suspended = false;
        host.resumeRedraw();
        host.invalidate(rebuild ? 0 : row);
    } catch (...) {
        table.setRowCount(0);
        table.setColCount(0);
        if (suspended)
            host.resumeRedraw();
        host.invalidate(0);
    }
}
