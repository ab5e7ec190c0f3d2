#include "table/TrafficTick.h"

#include "sampling/PacketRate.h"

#include <algorithm>
#include <cstring>
#include <exception>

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

// Writes the rates of every position into the last row and adds what its
// other counters rose to the column's totals. A position the previous sample
// did not have starts from its own counters (rate 0, nothing risen).
void writeRates(TrafficTable &table, const TMIBIfArray &sample, const TMIBIfArray &prev,
                std::uint32_t interval)
{
    const int row = table.rowCount() - 1;
    for (std::size_t i = 0; i < sample.size(); ++i) {
        const MIB_IFROW &now = sample[i];
        const MIB_IFROW &before = i < prev.size() ? prev[i] : now;
        table.setRates(static_cast<int>(i) + 1, row, wrappingDelta(now.dwInUcastPkts, before.dwInUcastPkts),
                       wrappingDelta(now.dwOutUcastPkts, before.dwOutUcastPkts), interval);
        addRises(table.totals(static_cast<int>(i) + 1), now, before, row);
    }
}

// The sample's rows replace the previous ones position by position; positions
// beyond the sample keep theirs. A sample at least as long replaces them all,
// so it is taken whole instead of copied. The time of the reading goes with
// its rows; an empty sample replaces nothing, and the next rates are over the
// time since the rows kept were read.
void keepAsPrevious(TMIBIfArray &sample, std::uint64_t readMs, TMIBIfArray &prev, std::uint64_t &prevReadMs)
{
    if (sample.empty())
        return;
    prevReadMs = readMs;
    if (sample.size() >= prev.size())
        prev.swap(sample);
    else
        std::copy(sample.begin(), sample.end(), prev.begin());
}

} // namespace

void resetTrafficTable(TrafficTable &table)
{
    table.setRowCount(0);
    table.setColCount(0);
}

namespace {

std::string whatFailed(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace

TickChange updateTrafficTable(TrafficTable &table, TMIBIfArray &prev, std::uint64_t &prevReadMs,
                              UdpTotals &udp, SampleSource &source, const TableView &view)
{
    try {
        TMIBIfArray sample;
        source.readSample(sample);
        const std::uint64_t readMs = source.clockMs();
        const bool udpRead = source.readUdpStatistics(udp.nextReading());
        TickChange change;
        change.columnsRebuilt = static_cast<int>(sample.size()) + 1 != table.colCount();
        if (change.columnsRebuilt)
            rebuildColumns(table, sample);
        table.setRowCount(table.rowCount() + 1);
        if (table.fixedRows() != 1)
            table.setFixedRows(1);
        const int row = table.rowCount() - 1;
        table.setTime(row, source.secondsOfDay());
        const std::uint32_t interval = elapsedMs(prevReadMs, readMs);
        writeRates(table, sample, prev, interval);
        keepAsPrevious(sample, readMs, prev, prevReadMs);
        udp.add(udpRead, row, interval);
        if (view.autoScroll())
            table.setRow(row);
        change.firstNewRow = row;
        return change;
    } catch (...) {
        resetTrafficTable(table);
        try {
            source.tickFailed(whatFailed(std::current_exception()));
        } catch (...) {
            // The trace is lost; the failure goes no further.
        }
        return {};
    }
}
