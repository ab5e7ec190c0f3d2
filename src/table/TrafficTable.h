#pragma once
// The traffic table: the grid's content. Row 0 holds the headers ("Time" and
// the interface descriptions) as text; every later row holds numbers only (its
// time of day, the interval its rates are over, and per interface the counter
// deltas). The time's text is made when it is read; what a rate cell shows is
// made from rates() by whoever shows it. Rows live in blocks of
// RowsPerBlock, so appending never moves the rows already stored. The block
// being filled keeps every value as a whole word; a block that has filled is
// packed (PackedBlock), and a cell of either is read in constant time.

#include "platform/runtime/LongTimeFormat.h"
#include "platform/stringgrid/GridModel.h"
#include "table/BlockSummary.h"
#include "table/ColumnFigures.h"
#include "table/ColumnTotals.h"
#include "table/PackedBlock.h"
#include "table/RateOf.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A rate cell's packets per second, in and out.
struct CellRates {
    std::uint64_t in;
    std::uint64_t out;
};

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
    void setRates(int col, int row, std::uint32_t inDelta, std::uint32_t outDelta, std::uint32_t intervalMs);
    // The packets per second of a rate cell (col, row >= 1); none for a row
    // whose rates were never written. Fails outside the grid.
    std::optional<CellRates> rates(int col, int row) const;
    // The rates of data row `row` in the interface columns `cols`, in and
    // out of each in turn into rates (two per column); false, and nothing
    // written, for a row whose rates were never written. For rows read one
    // after another: one interval and one block for the whole row, and
    // nothing checked but the row.
    bool rowRates(int row, const std::vector<int> &cols, std::uint64_t *rates) const;
    // The interval a data row's rates are over, in ms; 0 when never written.
    std::uint32_t intervalMs(int row) const;
    // The time of day a data row was added, as setTime was given it (in 17 bits).
    int secondsOfDay(int row) const;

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

    // The lowest and highest rates of column col over the data rows from
    // first up to end (excluded); a row whose rates were never written counts
    // as 0. Read from the runs of filled blocks and the blocks' summaries
    // where a run or a summary's group lies wholly within, the longest first,
    // so that only O(log blocks) runs and the rows at the edges are read.
    // Nothing outside the interface columns and data rows is checked.
    PlotSpan rateRange(int col, int first, int end) const;
    // The figures of column col over every data row, kept as the blocks fill:
    // only the rows since the last filled block are read.
    ColumnFigures figures(int col) const;

    // Bytes held for data rows (for the benchmark and the tests).
    std::size_t storageBytes() const { return m_storageBytes; }

    static constexpr int RowsPerBlock = PackedBlock::Rows;
    // The time of day is kept in 17 bits (86399 < 2^17).
    static constexpr int TimeBits = 17;
    // The rows hold any 32-bit interval: the time since the previous reading,
    // which after a suspend may be days.
    static constexpr std::uint32_t MaxIntervalMs = 0xFFFFFFFFu;

protected:
    void rowCountChanged(int oldCount, int newCount) override;
    void colCountChanged(int oldCount, int newCount) override;

private:
    // A row's words, as the streams of its block: the time of day, the
    // interval, then an in and an out delta per interface column.
    static constexpr std::size_t TimeStream = 0, IntervalStream = 1;
    static std::size_t inStream(int col) { return 2 * static_cast<std::size_t>(col); }

    struct Free {
        void operator()(void *p) const;
    };
    using Words = std::unique_ptr<std::uint32_t[], Free>;
    // The lowest and highest of one rate over a run of whole blocks.
    struct RateRange {
        std::uint64_t lo, hi;
    };
    // Either whole words, stream after stream (the block being filled, or one
    // written again), or packed.
    struct Block {
        Block() = default;
        explicit Block(Words w) : words(std::move(w)) {}
        Words words;
        PackedBlock packed;
        BlockSummary summary; // with the packed rows
        // The runs of blocks that end with this one: block k ends the run of
        // 2^l blocks for every l >= 1 where 2^l divides k + 1. Per run,
        // shortest first, the range of every rate (as BlockSummary numbers
        // them), made from the two runs of half its length.
        std::unique_ptr<RateRange[], Free> runs;
        int runLevels = 0;
    };
    // The figures of every column over the leading blocks that have a summary.
    struct Aggregate {
        std::uint64_t peakIn = 0, peakOut = 0;
        unsigned __int128 sumIn = 0, sumOut = 0; // rate x interval
    };

    std::uint32_t word(std::size_t stream, int row) const
    {
        const auto i = static_cast<std::size_t>(row - 1);
        const Block &b = m_blocks[i / RowsPerBlock];
        const auto r = static_cast<int>(i % RowsPerBlock);
        return b.words ? b.words[stream * RowsPerBlock + static_cast<std::size_t>(r)]
                       : b.packed.value(stream, r);
    }
    mutable std::uint32_t m_rowInterval = 0; // of the last rowRates, with its RateOf
    mutable RateOf m_rowRate;
    void addRange(int col, int first, int end, PlotSpan &span) const;
    void addRows(int col, int first, int end, ColumnFigures &f, Aggregate &a) const;
    void extendAggregate() const;
    void summariesChanged(std::size_t fromBlock);
    void extendRuns();
    void dropRuns(std::size_t fromBlock);
    std::size_t rateCount() const { return m_streams - 2; }
    std::uint32_t *writableRow(int row);
    Words newWords(std::size_t streams) const;
    Block reshaped(const Block &b, std::size_t streams) const;
    static Words pack(Block &b, std::size_t streams);
    Words takeWords();
    std::size_t filledBlocks() const;
    void packFilledBlocks();
    std::size_t blockBytes(const Block &b) const;
    void resizeBlocks(int dataRows);
    void faultInReserve(int rowInBlock);
    void checkDataCell(int col, int row) const;
    [[noreturn]] static void throwOutOfRange();

    std::size_t m_streams = 2;
    std::vector<Block> m_blocks;
    std::size_t m_storageBytes = 0;
    Words m_spare; // a packed block's words, for the next block
    // Where the pages for the next block's packed form are faulted in as the
    // block fills, and how many are.
    std::uintptr_t m_reserveAt = 0;
    std::size_t m_reserveFaulted = 0;
    std::size_t m_lastPackedBytes = 0; // with its summary
    // The leading blocks whose runs are made; the blocks after have none.
    std::size_t m_runBlocks = 0;
    // Over blocks [0, m_aggregated), for every column.
    mutable std::size_t m_aggregated = 0;
    mutable ColumnFigures m_aggregateRows; // its rows and span; the rest per column
    mutable std::vector<Aggregate> m_aggregates;
    std::vector<std::string> m_headers;
    std::vector<ColumnTotals> m_totals; // per column; column 0's is unused
    LongTimeFormat m_timeFormat;
};
