#include "table/TrafficTable.h"

#include "platform/runtime/TextToInt.h"
#include "sampling/PacketRate.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

// Every interval the window can set must fit beside the time of day.
static_assert(MaxRefreshIntervalMs <= static_cast<std::int32_t>(TrafficTable::MaxIntervalMs));

namespace {
constexpr std::uint32_t TimeMask = (1u << TrafficTable::TimeBits) - 1;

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

void TrafficTable::setRates(int col, int row, std::uint32_t inDelta, std::uint32_t outDelta,
                            std::uint32_t intervalMs)
{
    checkDataCell(col, row);
    if (col == 0)
        throw GridError(indexOutOfRange());
    if (intervalMs == 0 || intervalMs > MaxIntervalMs)
        throw std::out_of_range("Refresh interval out of range");
    std::uint32_t *r = record(row);
    r[0] = (r[0] & TimeMask) | (intervalMs << TimeBits);
    std::uint32_t *deltas = deltasOf(r, col);
    deltas[0] = inDelta;
    deltas[1] = outDelta;
}

std::optional<CellRates> TrafficTable::rates(int col, int row) const
{
    checkDataCell(col, row);
    if (col == 0)
        throw GridError(indexOutOfRange());
    const std::uint32_t *r = record(row);
    const std::uint32_t interval = r[0] >> TimeBits;
    if (interval == 0)
        return std::nullopt;
    const std::uint32_t *deltas = deltasOf(r, col);
    return CellRates{rateOfDelta(deltas[0], interval), rateOfDelta(deltas[1], interval)};
}

void TrafficTable::throwOutOfRange()
{
    throw GridError(indexOutOfRange());
}

std::uint32_t TrafficTable::intervalMs(int row) const
{
    checkDataCell(0, row);
    return record(row)[0] >> TimeBits;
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
