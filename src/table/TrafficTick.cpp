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

void rebuildColumns(TrafficTable &table, const TMIBIfArray &sample)
{
    table.setRowCount(0);
    table.setColCount(static_cast<int>(sample.size()) + 1);
    table.setHeader(0, "Time");
    for (std::size_t i = 0; i < sample.size(); ++i)
        table.setHeader(static_cast<int>(i) + 1, describe(sample[i]));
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
        table.setRates(static_cast<int>(i) + 1, row, counterDelta(now.dwInUcastPkts, before.dwInUcastPkts),
                       counterDelta(now.dwOutUcastPkts, before.dwOutUcastPkts), interval);
        prev[i] = now;
    }
}

} // namespace

void resetTrafficTable(TrafficTable &table)
{
    table.setRowCount(0);
    table.setColCount(0);
}

TickChange updateTrafficTable(TrafficTable &table, TMIBIfArray &prev, SampleSource &source,
                              const TableView &view)
{
    try {
        TMIBIfArray sample;
        source.readSample(sample);
        TickChange change;
        change.columnsRebuilt = static_cast<int>(sample.size()) + 1 != table.colCount();
        if (change.columnsRebuilt)
            rebuildColumns(table, sample);
        table.setRowCount(table.rowCount() + 1);
        if (table.fixedRows() != 1)
            table.setFixedRows(1);
        const int row = table.rowCount() - 1;
        table.setTime(row, source.secondsOfDay());
        writeRates(table, sample, prev, source.intervalMs());
        if (view.autoScroll())
            table.setRow(row);
        change.firstNewRow = row;
        return change;
    } catch (...) {
        resetTrafficTable(table);
        return {};
    }
}
