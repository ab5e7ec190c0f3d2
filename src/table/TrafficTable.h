#pragma once
// The traffic table: the grid's content. Row 0 holds the headers ("Time" and
// the interface descriptions) as text; every later row holds numbers only (its
// time of day, the interval its rates are over, and per interface the counter
// deltas). The time's text is made when it is read; what a rate cell shows is
// made from rates() by whoever shows it. Rows live in fixed-size
// blocks, so appending never moves the rows already stored.

#include "platform/runtime/LongTimeFormat.h"
#include "platform/stringgrid/GridModel.h"
#include "table/ColumnTotals.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TrafficTable : public GridModel {
public:
    TrafficTable();
    ~TrafficTable() override;

    // The text of Cells[col, row]: the header in row 0, the time of day in
    // column 0. A rate cell holds numbers only (rates()) and has no text here.
    // Fails with "Grid index out of range" outside the grid.
    std::string cell(int col, int row) const;
    void appendCell(std::string &out, int col, int row) const;

    // Row 0.
    void setHeader(int col, std::string text);
    // Rows 1 and below: the time of day the row was added, in seconds since
    // midnight, and the counter deltas of column col over intervalMs, the
    // time since the previous reading (one interval per row: the last one
    // given holds for the whole row). An interval of 0 fails.
    void setTime(int row, int secondsOfDay);
    void setRates(int col, int row, std::uint32_t inDelta, std::uint32_t outDelta, std::uint64_t intervalMs);
    // The packets per second of a rate cell (col, row >= 1); false for a row
    // whose rates were never written. Fails outside the grid.
    bool rates(int col, int row, std::uint64_t &inRate, std::uint64_t &outRate) const;
    // The counter deltas of a rate cell, as given; false as for rates().
    bool deltas(int col, int row, std::uint32_t &inDelta, std::uint32_t &outDelta) const;
    // The interval a data row's rates are over, in ms; 0 when never written.
    std::uint64_t intervalMs(int row) const;

    // What interface column col counted since its data rows began; all
    // columns start again from nothing when the data rows are dropped (a
    // clear, a rebuild, a reset), an added column starts from nothing. Fails
    // outside the interface columns.
    // (Inline: the tick adds to them for every interface.)
    const ColumnTotals &totals(int col) const
    {
        if (col < 1 || col >= colCount())
            throwOutOfRange();
        return m_totals[static_cast<std::size_t>(col)];
    }
    ColumnTotals &totals(int col) { return const_cast<ColumnTotals &>(std::as_const(*this).totals(col)); }

    void setTimeFormat(LongTimeFormat format) { m_timeFormat = std::move(format); }
    const LongTimeFormat &timeFormat() const { return m_timeFormat; }

    // Bytes held for data rows (for the benchmark and the tests).
    std::size_t storageBytes() const;

    static constexpr int RowsPerBlock = 4096;
    // A row keeps its interval in the 15 bits above the time of day, up to
    // MaxInlineIntervalMs; a longer one (the machine slept, the process was
    // stopped) is kept beside the rows, and the bits say so.
    static constexpr int TimeBits = 17; // 86399 < 2^17
    static constexpr std::uint32_t MaxInlineIntervalMs = (1u << (32 - TimeBits)) - 2;

protected:
    void rowCountChanged(int oldCount, int newCount) override;
    void colCountChanged(int oldCount, int newCount) override;

private:
    std::uint32_t *record(int row);
    const std::uint32_t *record(int row) const;
    void resizeBlocks(int dataRows);
    void checkDataCell(int col, int row) const;
    void checkRateCell(int col, int row) const;
    void setInterval(int row, std::uint64_t intervalMs);
    [[noreturn]] static void throwOutOfRange();

    // Per data row: one word with the time (17 bits) and the interval (above
    // them), then an in and an out delta per interface column.
    struct FreeBlock {
        void operator()(std::uint32_t *p) const;
    };
    using Block = std::unique_ptr<std::uint32_t[], FreeBlock>;
    Block newBlock() const;

    std::size_t m_stride = 1;
    std::vector<Block> m_blocks;
    std::vector<std::string> m_headers;
    std::vector<ColumnTotals> m_totals; // per column; column 0's is unused
    // The rows whose interval is longer than MaxInlineIntervalMs, by row, with
    // that interval: one entry per suspend or stop, not per row.
    std::vector<std::pair<int, std::uint64_t>> m_longIntervals;
    LongTimeFormat m_timeFormat;
};
