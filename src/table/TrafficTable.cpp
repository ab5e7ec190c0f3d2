#include "table/TrafficTable.h"

#include "platform/runtime/TextToInt.h"
#include "sampling/PacketRate.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

// Every interval the window can set fits beside the time of day: only a
// reading far later than due takes an entry beside the rows.
static_assert(MaxRefreshIntervalMs <= static_cast<std::int32_t>(TrafficTable::MaxInlineIntervalMs));

namespace {
constexpr std::uint32_t TimeMask = (1u << TrafficTable::TimeBits) - 1;
// The interval bits of a row whose interval is kept beside the rows.
constexpr std::uint32_t LongInterval = TrafficTable::MaxInlineIntervalMs + 1;

template <typename Entries> auto entryOf(Entries &entries, int row)
{
    return std::lower_bound(entries.begin(), entries.end(), row,
                            [](const auto &entry, int r) { return entry.first < r; });
}

// A record is its stamp (the time of day and the interval), then each
// interface's in and out deltas, column 1's first.
template <typename Word> Word *deltasOf(Word *record, int col)
{
    return record + 1 + 2 * static_cast<std::size_t>(col - 1);
}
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
        m_timeFormat.appendTo(out, static_cast<int>(record(row)[0] & TimeMask));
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
    std::uint32_t &stamp = record(row)[0];
    stamp = (stamp & ~TimeMask) | (static_cast<std::uint32_t>(secondsOfDay) & TimeMask);
}

void TrafficTable::checkRateCell(int col, int row) const
{
    checkDataCell(col, row);
    if (col == 0)
        throw GridError(indexOutOfRange());
}

void TrafficTable::setRates(int col, int row, std::uint32_t inDelta, std::uint32_t outDelta,
                            std::uint64_t intervalMs)
{
    checkRateCell(col, row);
    if (intervalMs == 0)
        throw std::out_of_range("Refresh interval out of range");
    setInterval(row, intervalMs);
    std::uint32_t *deltas = deltasOf(record(row), col);
    deltas[0] = inDelta;
    deltas[1] = outDelta;
}

void TrafficTable::setInterval(int row, std::uint64_t intervalMs)
{
    std::uint32_t &stamp = record(row)[0];
    const bool wasLong = stamp >> TimeBits == LongInterval;
    if (intervalMs <= MaxInlineIntervalMs && !wasLong) {
        stamp = (stamp & TimeMask) | (static_cast<std::uint32_t>(intervalMs) << TimeBits);
        return;
    }
    const auto entry = entryOf(m_longIntervals, row);
    if (intervalMs <= MaxInlineIntervalMs) {
        m_longIntervals.erase(entry);
        stamp = (stamp & TimeMask) | (static_cast<std::uint32_t>(intervalMs) << TimeBits);
    } else if (wasLong) {
        entry->second = intervalMs;
    } else {
        m_longIntervals.insert(entry, {row, intervalMs});
        stamp = (stamp & TimeMask) | (LongInterval << TimeBits);
    }
}

bool TrafficTable::rates(int col, int row, std::uint64_t &inRate, std::uint64_t &outRate) const
{
    std::uint32_t in = 0, out = 0;
    if (!deltas(col, row, in, out))
        return false;
    const std::uint64_t interval = intervalMs(row);
    inRate = rateOfDelta(in, interval);
    outRate = rateOfDelta(out, interval);
    return true;
}

bool TrafficTable::deltas(int col, int row, std::uint32_t &inDelta, std::uint32_t &outDelta) const
{
    checkRateCell(col, row);
    const std::uint32_t *r = record(row);
    if (r[0] >> TimeBits == 0)
        return false;
    const std::uint32_t *deltas = deltasOf(r, col);
    inDelta = deltas[0];
    outDelta = deltas[1];
    return true;
}

void TrafficTable::throwOutOfRange()
{
    throw GridError(indexOutOfRange());
}

std::uint64_t TrafficTable::intervalMs(int row) const
{
    checkDataCell(0, row);
    const std::uint32_t interval = record(row)[0] >> TimeBits;
    if (interval != LongInterval)
        return interval;
    return entryOf(m_longIntervals, row)->second;
}

std::uint32_t *TrafficTable::record(int row)
{
    const auto i = static_cast<std::size_t>(row - 1);
    return m_blocks[i / RowsPerBlock].get() + (i % RowsPerBlock) * m_stride;
}

const std::uint32_t *TrafficTable::record(int row) const
{
    return const_cast<TrafficTable *>(this)->record(row);
}

// Zeroed by calloc, which leaves memory fresh from the kernel (mapped, or at
// the heap's new top) as the kernel's zero pages: the rows' pages are touched
// as they fill, not all at once. Only freed memory taken again is cleared.
TrafficTable::Block TrafficTable::newBlock() const
{
    void *p = std::calloc(RowsPerBlock * m_stride, sizeof(std::uint32_t));
    if (!p)
        throw std::bad_alloc();
    return Block(static_cast<std::uint32_t *>(p));
}

void TrafficTable::FreeBlock::operator()(std::uint32_t *p) const
{
    std::free(p);
}

void TrafficTable::resizeBlocks(int dataRows)
{
    const std::size_t blocks = (static_cast<std::size_t>(dataRows) + RowsPerBlock - 1) / RowsPerBlock;
    if (blocks < m_blocks.size()) {
        m_blocks.resize(blocks);
        if (blocks == 0)
            m_blocks.shrink_to_fit();
    }
    while (m_blocks.size() < blocks)
        m_blocks.push_back(newBlock());
}

void TrafficTable::rowCountChanged(int /*oldCount*/, int newCount)
{
    // The rows dropped lose their long intervals; a block that stays keeps
    // their words, which must not point to an entry any more.
    const auto dropped = entryOf(m_longIntervals, newCount);
    for (auto entry = dropped; entry != m_longIntervals.end(); ++entry)
        record(entry->first)[0] &= TimeMask;
    m_longIntervals.erase(dropped, m_longIntervals.end());
    resizeBlocks(newCount - 1);
    if (newCount == 1)
        std::fill(m_totals.begin(), m_totals.end(), ColumnTotals{});
}

void TrafficTable::colCountChanged(int oldCount, int newCount)
{
    m_headers.resize(static_cast<std::size_t>(newCount));
    m_totals.resize(static_cast<std::size_t>(newCount));
    const std::size_t stride = 1 + 2 * static_cast<std::size_t>(newCount - 1);
    const int dataRows = rowCount() - 1;
    if (dataRows == 0 || stride == m_stride) {
        m_stride = stride;
        return;
    }
    // Rows already stored take the new shape; kept columns keep their values.
    std::vector<Block> old;
    old.swap(m_blocks);
    const std::size_t oldStride = m_stride;
    m_stride = stride;
    resizeBlocks(dataRows);
    const std::size_t keep = std::min(oldStride, stride) * sizeof(std::uint32_t);
    for (int i = 0; i < dataRows; ++i) {
        const auto u = static_cast<std::size_t>(i);
        std::memcpy(record(i + 1), old[u / RowsPerBlock].get() + (u % RowsPerBlock) * oldStride, keep);
    }
    (void)oldCount;
}

std::size_t TrafficTable::storageBytes() const
{
    return m_blocks.size() * RowsPerBlock * m_stride * sizeof(std::uint32_t);
}
