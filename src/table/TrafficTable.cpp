#include "table/TrafficTable.h"

#include "platform/runtime/TextToInt.h"
#include "sampling/PacketRate.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace {
constexpr std::uint32_t TimeMask = (1u << TrafficTable::TimeBits) - 1;
constexpr std::size_t Rows = TrafficTable::RowsPerBlock;
} // namespace

TrafficTable::TrafficTable() : m_headers(1), m_totals(1) {}
TrafficTable::~TrafficTable() = default;

std::string TrafficTable::cell(int col, int row) const
{
    std::string out;
    appendCell(out, col, row);
    return out;
}

void TrafficTable::appendCell(std::string &out, int col, int row) const
{
    checkCell(col, row);
    if (row == 0)
        out += m_headers[static_cast<std::size_t>(col)];
    else if (col == 0)
        m_timeFormat.appendTo(out, static_cast<int>(word(TimeStream, row)));
}

void TrafficTable::setHeader(int col, std::string text)
{
    checkCell(col, 0);
    m_headers[static_cast<std::size_t>(col)] = std::move(text);
}

void TrafficTable::checkDataCell(int col, int row) const
{
    checkCell(col, row);
    if (row == 0)
        throw GridError(indexOutOfRange());
}

void TrafficTable::setTime(int row, int secondsOfDay)
{
    checkDataCell(0, row);
    writableRow(row)[TimeStream * Rows] = static_cast<std::uint32_t>(secondsOfDay) & TimeMask;
}

void TrafficTable::setRates(int col, int row, std::uint32_t inDelta, std::uint32_t outDelta,
                            std::uint32_t intervalMs)
{
    checkDataCell(col, row);
    if (col == 0)
        throw GridError(indexOutOfRange());
    if (intervalMs == 0)
        throw std::out_of_range("Refresh interval out of range");
    std::uint32_t *r = writableRow(row);
    r[IntervalStream * Rows] = intervalMs;
    r[inStream(col) * Rows] = inDelta;
    r[(inStream(col) + 1) * Rows] = outDelta;
}

std::optional<CellRates> TrafficTable::rates(int col, int row) const
{
    checkDataCell(col, row);
    if (col == 0)
        throw GridError(indexOutOfRange());
    const std::uint32_t interval = word(IntervalStream, row);
    if (interval == 0)
        return std::nullopt;
    return CellRates{rateOfDelta(word(inStream(col), row), interval),
                     rateOfDelta(word(inStream(col) + 1, row), interval)};
}

void TrafficTable::throwOutOfRange()
{
    throw GridError(indexOutOfRange());
}

bool TrafficTable::rowRates(int row, const std::vector<int> &cols, std::uint64_t *rates) const
{
    checkDataCell(0, row);
    const auto i = static_cast<std::size_t>(row - 1);
    const Block &b = m_blocks[i / Rows];
    const auto r = static_cast<int>(i % Rows);
    const auto read = [&](std::size_t stream) {
        return b.words ? b.words[stream * Rows + static_cast<std::size_t>(r)] : b.packed.value(stream, r);
    };
    const std::uint32_t interval = read(IntervalStream);
    if (interval == 0)
        return false;
    if (interval != m_rowInterval) {
        m_rowRate = RateOf(interval);
        m_rowInterval = interval;
    }
    for (const int col : cols) {
        *rates++ = m_rowRate(read(inStream(col)));
        *rates++ = m_rowRate(read(inStream(col) + 1));
    }
    return true;
}

int TrafficTable::secondsOfDay(int row) const
{
    checkDataCell(0, row);
    return static_cast<int>(word(TimeStream, row));
}

std::uint32_t TrafficTable::intervalMs(int row) const
{
    checkDataCell(0, row);
    return word(IntervalStream, row);
}

// A packed block written again takes whole words until it is packed again.
std::uint32_t *TrafficTable::writableRow(int row)
{
    const auto i = static_cast<std::size_t>(row - 1);
    Block &b = m_blocks[i / Rows];
    if (!b.words) {
        summariesChanged(i / Rows);
        Block whole = reshaped(b, m_streams);
        m_storageBytes += blockBytes(whole) - blockBytes(b);
        b = std::move(whole);
    }
    return b.words.get() + i % Rows;
}

// Zeroed by calloc, which leaves memory fresh from the kernel (mapped, or at
// the heap's new top) as the kernel's zero pages: the rows' pages are touched
// as they fill, not all at once. Only freed memory taken again is cleared.
TrafficTable::Words TrafficTable::newWords(std::size_t streams) const
{
    void *p = std::calloc(Rows * streams, sizeof(std::uint32_t));
    if (!p)
        throw std::bad_alloc();
    return Words(static_cast<std::uint32_t *>(p));
}

void TrafficTable::Free::operator()(void *p) const
{
    std::free(p);
}

// The block as whole words of `streams` streams: the ones it has keep their
// values, the others are zero.
TrafficTable::Block TrafficTable::reshaped(const Block &b, std::size_t streams) const
{
    Block whole(newWords(streams));
    if (b.words)
        std::memcpy(whole.words.get(), b.words.get(),
                    Rows * std::min(streams, m_streams) * sizeof(std::uint32_t));
    else
        b.packed.unpack(whole.words.get(), streams);
    return whole;
}

std::size_t TrafficTable::blockBytes(const Block &b) const
{
    const std::size_t runs = static_cast<std::size_t>(b.runLevels) * rateCount() * sizeof(RateRange);
    return (b.words ? Rows * m_streams * sizeof(std::uint32_t) : b.packed.bytes() + b.summary.bytes()) + runs;
}

TrafficTable::Words TrafficTable::pack(Block &b, std::size_t streams)
{
    if (!b.words)
        return {};
    PackedBlock packed(b.words.get(), streams);
    b.summary = BlockSummary(b.words.get(), streams);
    b.packed = std::move(packed);
    return std::move(b.words);
}

// Every block before the one that holds the last row has filled.
std::size_t TrafficTable::filledBlocks() const
{
    const auto dataRows = static_cast<std::size_t>(rowCount() - 1);
    return dataRows == 0 ? 0 : (dataRows - 1) / Rows;
}

// The whole words a block leaves when it is packed are kept for the next
// block: memory already faulted in, where fresh memory would take a fault in
// each stream's first page on one row.
void TrafficTable::packFilledBlocks()
{
    for (std::size_t k = 0; k < std::min(filledBlocks(), m_blocks.size()); ++k) {
        Block &b = m_blocks[k];
        const std::size_t before = blockBytes(b);
        if (Words words = pack(b, m_streams)) {
            m_spare = std::move(words);
            m_lastPackedBytes = blockBytes(b);
        }
        m_storageBytes += blockBytes(b) - before;
    }
}

// A fresh page's first write faults, which on a virtual machine costs about
// 10 us (and now and then a millisecond): a block of rows that do not
// compress packs into some 140 fresh pages, which all on the one tick made it
// take several milliseconds. So while a block fills, memory of the size the
// last block packed into (rows change little from one block to the next) is
// taken, a page or so of it faulted in, and given straight back, a tick at a
// time: the allocator keeps it (the program keeps freed memory), and when the
// block is packed, hands out those pages to the packed form and its summary
// before fresh ones. Nothing is held between ticks.
void TrafficTable::faultInReserve(int rowInBlock)
{
    constexpr std::size_t Page = 4096;
    if (m_lastPackedBytes == 0)
        return;
    const std::size_t bytes = m_lastPackedBytes + m_lastPackedBytes / 8 + Page;
    // Every page by half the block.
    const std::size_t pages = (bytes + Page - 1) / Page;
    const std::size_t due =
        std::min(pages, pages * static_cast<std::size_t>(rowInBlock + 1) / (Rows / 2) + 1);
    if (m_reserveFaulted >= due)
        return;
    void *p = std::malloc(bytes);
    if (!p)
        return;
    if (reinterpret_cast<std::uintptr_t>(p) != m_reserveAt) {
        m_reserveAt = reinterpret_cast<std::uintptr_t>(p); // elsewhere: from its start again
        m_reserveFaulted = 0;
    }
    auto *page = static_cast<volatile unsigned char *>(p);
    for (const std::size_t stop = std::min(due, m_reserveFaulted + 2); m_reserveFaulted < stop;
         ++m_reserveFaulted)
        page[std::min(m_reserveFaulted * Page, bytes - 1)] = 0;
    std::free(p);
}

TrafficTable::Words TrafficTable::takeWords()
{
    if (!m_spare)
        return newWords(m_streams);
    std::memset(m_spare.get(), 0, Rows * m_streams * sizeof(std::uint32_t));
    return std::move(m_spare);
}

void TrafficTable::resizeBlocks(int dataRows)
{
    const std::size_t blocks = (static_cast<std::size_t>(dataRows) + Rows - 1) / Rows;
    while (blocks < m_blocks.size()) {
        m_storageBytes -= blockBytes(m_blocks.back());
        m_blocks.pop_back();
    }
    if (blocks == 0)
        m_blocks.shrink_to_fit();
    while (m_blocks.size() < blocks) {
        m_blocks.push_back(Block(takeWords()));
        m_storageBytes += blockBytes(m_blocks.back());
    }
}

void TrafficTable::rowCountChanged(int oldCount, int newCount)
{
    // Rows are appended one at a time: a block has filled when the rows reach
    // into the next. It is packed first, so that the next takes its words.
    const bool filled = (newCount - 2) / RowsPerBlock > std::max(oldCount - 2, 0) / RowsPerBlock;
    if (filled) {
        packFilledBlocks();
        m_reserveFaulted = 0; // taken by the packed block
    }
    resizeBlocks(newCount - 1);
    if (filled)
        packFilledBlocks(); // the blocks just made that filled at once
    m_spare.reset();
    summariesChanged(filledBlocks());
    extendRuns();
    if (newCount == 1) {
        std::fill(m_totals.begin(), m_totals.end(), ColumnTotals{});
        m_lastPackedBytes = 0;
    } else if (newCount == oldCount + 1 && !filled) {
        faultInReserve((newCount - 2) % RowsPerBlock);
    }
}

void TrafficTable::colCountChanged(int /*oldCount*/, int newCount)
{
    m_headers.resize(static_cast<std::size_t>(newCount));
    m_totals.resize(static_cast<std::size_t>(newCount));
    summariesChanged(0);
    const std::size_t streams = inStream(newCount);
    if (streams == m_streams)
        return;
    m_lastPackedBytes = 0; // of the old shape
    // Rows already stored take the new shape; kept columns keep their values.
    // The new blocks are made first, so that a failure leaves the old ones.
    std::vector<Block> blocks;
    blocks.reserve(m_blocks.size());
    for (std::size_t k = 0; k < m_blocks.size(); ++k) {
        blocks.push_back(reshaped(m_blocks[k], streams));
        if (k < filledBlocks())
            pack(blocks.back(), streams);
    }
    m_blocks.swap(blocks);
    m_streams = streams;
    m_storageBytes = 0;
    for (const Block &b : m_blocks)
        m_storageBytes += blockBytes(b);
    extendRuns();
}

// ------------------------------------------------------------ runs of blocks

// Makes the runs that the blocks packed since end, in order, while each has
// its summary. The runs only save reading: where memory for a block's runs
// cannot be had, the blocks from there on go without until the next packing.
void TrafficTable::extendRuns()
{
    const std::size_t rates = rateCount();
    for (; m_runBlocks < filledBlocks() && m_blocks[m_runBlocks].summary; ++m_runBlocks) {
        const std::size_t k = m_runBlocks;
        const int levels = std::countr_zero(k + 1);
        if (levels == 0 || rates == 0)
            continue;
        Block &b = m_blocks[k];
        auto *runs = static_cast<RateRange *>(
            std::malloc(static_cast<std::size_t>(levels) * rates * sizeof(RateRange)));
        if (!runs)
            return;
        // The run of 2^l blocks is the one of 2^(l-1) that this block ends
        // and the one that the block 2^(l-1) before it ends; of one block,
        // its summary's.
        for (int l = 1; l <= levels; ++l) {
            const Block &early = m_blocks[k - (std::size_t{1} << (l - 1))];
            RateRange *run = runs + static_cast<std::size_t>(l - 1) * rates;
            for (std::size_t r = 0; r < rates; ++r) {
                RateRange late{}, before{};
                if (l == 1) {
                    b.summary.range(r, 0, 0, late.lo, late.hi);
                    early.summary.range(r, 0, 0, before.lo, before.hi);
                } else {
                    const std::size_t below = static_cast<std::size_t>(l - 2) * rates + r;
                    late = runs[below];
                    before = early.runs[below];
                }
                run[r] = {std::min(late.lo, before.lo), std::max(late.hi, before.hi)};
            }
        }
        b.runs.reset(runs);
        b.runLevels = levels;
        m_storageBytes += static_cast<std::size_t>(levels) * rates * sizeof(RateRange);
    }
}

// --------------------------------------------------------- the tip's figures

// Widens span by the rates of column col in data rows [first, end), both
// ways at once: from a block's first row the longest run of blocks that
// starts there and ends by `end`, then a summary's group where one starts
// at a row and ends by `end`, the largest first; otherwise the rows up to
// where a group may start, read in one go (one block, one rate per run of
// equal intervals). Runs of blocks start at multiples of their length, so
// a range takes at most two of each length.
void TrafficTable::addRange(int col, int first, int end, PlotSpan &span) const
{
    const std::size_t in = inStream(col), rate = in - inStream(1);
    constexpr auto Group = static_cast<std::size_t>(BlockSummary::LevelRows[BlockSummary::Levels - 1]);
    std::uint32_t interval = 0;
    RateOf rateOf(0);
    std::size_t viewed = ~std::size_t{0}; // the block whose groups these are
    BlockSummary::RateGroups groupsIn, groupsOut;
    for (int row = first; row < end;) {
        const auto i = static_cast<std::size_t>(row - 1);
        const Block &b = m_blocks[i / Rows];
        if (i % Rows == 0) {
            // Of 2^l blocks, l >= 1: where the block's number is a multiple
            // of that, and they all lie within the range and have their runs.
            const std::size_t k = i / Rows;
            const std::size_t blocks = std::min(m_runBlocks, k + static_cast<std::size_t>(end - row) / Rows) -
                                       std::min(m_runBlocks, k);
            int l = blocks < 2 ? 0 : std::bit_width(blocks) - 1;
            if (k != 0)
                l = std::min(l, std::countr_zero(k));
            if (l > 0) {
                const std::size_t n = std::size_t{1} << l;
                const RateRange *run =
                    m_blocks[k + n - 1].runs.get() + static_cast<std::size_t>(l - 1) * rateCount() + rate;
                span.inMin = std::min(span.inMin, run[0].lo);
                span.inMax = std::max(span.inMax, run[0].hi);
                span.outMin = std::min(span.outMin, run[1].lo);
                span.outMax = std::max(span.outMax, run[1].hi);
                row += static_cast<int>(n * Rows);
                continue;
            }
        }
        int taken = 0;
        for (int level = 0; b.summary && level < BlockSummary::Levels && !taken; ++level) {
            const auto n = static_cast<std::size_t>(BlockSummary::LevelRows[level]);
            if (i % n != 0 || row + static_cast<int>(n) > end)
                continue;
            if (viewed != i / Rows) {
                groupsIn = b.summary.groups(rate);
                groupsOut = b.summary.groups(rate + 1);
                viewed = i / Rows;
            }
            const std::size_t g = i % Rows / n;
            std::uint64_t lo = 0, hi = 0;
            groupsIn.range(level, g, lo, hi);
            span.inMin = std::min(span.inMin, lo);
            span.inMax = std::max(span.inMax, hi);
            groupsOut.range(level, g, lo, hi);
            span.outMin = std::min(span.outMin, lo);
            span.outMax = std::max(span.outMax, hi);
            taken = static_cast<int>(n);
        }
        if (taken) {
            row += taken;
            continue;
        }
        // To the next group's start, or where no group fits, to the end.
        const std::size_t r0 = i % Rows;
        const std::size_t toGroup = b.summary && r0 % Group != 0 ? Group - r0 % Group : Rows - r0;
        const auto stop =
            static_cast<int>(std::min<std::int64_t>(end, row + static_cast<std::int64_t>(toGroup)));
        const auto scan = [&](const auto &intervals, const auto &deltasIn, const auto &deltasOut) {
            for (auto r = static_cast<int>(r0); r < static_cast<int>(r0) + stop - row; ++r) {
                const std::uint32_t ms = intervals(r);
                if (ms != interval) {
                    interval = ms;
                    rateOf = RateOf(ms); // 0 for a row never written
                }
                const std::uint64_t vin = rateOf(deltasIn(r)), vout = rateOf(deltasOut(r));
                span.inMin = std::min(span.inMin, vin);
                span.inMax = std::max(span.inMax, vin);
                span.outMin = std::min(span.outMin, vout);
                span.outMax = std::max(span.outMax, vout);
            }
        };
        if (b.words) {
            const auto words = [&b](std::size_t stream) {
                return [w = b.words.get() + stream * Rows](int r) { return w[r]; };
            };
            scan(words(IntervalStream), words(in), words(in + 1));
        } else {
            scan(b.packed.reader(IntervalStream), b.packed.reader(in), b.packed.reader(in + 1));
        }
        row = stop;
    }
}

PlotSpan TrafficTable::rateRange(int col, int first, int end) const
{
    PlotSpan span;
    if (first >= end)
        return span;
    span = {0, ~std::uint64_t{0}, 0, ~std::uint64_t{0}};
    addRange(col, first, end, span);
    return span;
}

// The figures of data rows [first, end) of column col, read row by row.
void TrafficTable::addRows(int col, int first, int end, ColumnFigures &f, Aggregate &a) const
{
    for (int row = first; row < end; ++row) {
        const std::uint32_t interval = word(IntervalStream, row);
        if (interval == 0)
            continue;
        const std::uint64_t in = rateOfDelta(word(inStream(col), row), interval);
        const std::uint64_t out = rateOfDelta(word(inStream(col) + 1, row), interval);
        ++f.rows;
        f.spanMs += interval;
        a.peakIn = std::max(a.peakIn, in);
        a.peakOut = std::max(a.peakOut, out);
        a.sumIn += static_cast<unsigned __int128>(in) * interval;
        a.sumOut += static_cast<unsigned __int128>(out) * interval;
    }
}

// The blocks from fromBlock on have changed: what was made of their
// summaries goes.
void TrafficTable::summariesChanged(std::size_t fromBlock)
{
    dropRuns(fromBlock);
    if (m_aggregated <= fromBlock)
        return;
    m_aggregated = 0;
    m_aggregateRows = {};
    m_aggregates.clear();
}

void TrafficTable::dropRuns(std::size_t fromBlock)
{
    for (; m_runBlocks > fromBlock; --m_runBlocks) {
        if (m_runBlocks > m_blocks.size())
            continue; // dropped with its runs
        Block &b = m_blocks[m_runBlocks - 1];
        m_storageBytes -= static_cast<std::size_t>(b.runLevels) * rateCount() * sizeof(RateRange);
        b.runs.reset();
        b.runLevels = 0;
    }
}

// Takes in the blocks that filled since, while each has its summary.
void TrafficTable::extendAggregate() const
{
    m_aggregates.resize(static_cast<std::size_t>(colCount()));
    for (; m_aggregated < filledBlocks() && m_blocks[m_aggregated].summary; ++m_aggregated) {
        const BlockSummary &s = m_blocks[m_aggregated].summary;
        m_aggregateRows.rows += static_cast<int>(s.writtenRows());
        m_aggregateRows.spanMs += s.spanMs();
        for (int col = 1; col < colCount(); ++col) {
            Aggregate &a = m_aggregates[static_cast<std::size_t>(col)];
            const std::size_t r = inStream(col) - inStream(1);
            a.peakIn = std::max(a.peakIn, s.highest(r));
            a.peakOut = std::max(a.peakOut, s.highest(r + 1));
            a.sumIn += s.sum(r);
            a.sumOut += s.sum(r + 1);
        }
    }
}

ColumnFigures TrafficTable::figures(int col) const
{
    if (col < 1 || col >= colCount())
        throwOutOfRange();
    extendAggregate();
    ColumnFigures f = m_aggregateRows;
    Aggregate a = m_aggregates[static_cast<std::size_t>(col)];
    addRows(col, static_cast<int>(m_aggregated * Rows) + 1, rowCount(), f, a);
    f.peakIn = a.peakIn;
    f.peakOut = a.peakOut;
    f.totalIn = static_cast<std::uint64_t>(a.sumIn / 1000);
    f.totalOut = static_cast<std::uint64_t>(a.sumOut / 1000);
    return f;
}
