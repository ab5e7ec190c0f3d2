#include "table/TrafficTable.h"

#include "platform/runtime/TextToInt.h"
#include "sampling/PacketRate.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

// Every interval the window can set must pass the setter.
static_assert(MaxRefreshIntervalMs <= static_cast<std::int32_t>(TrafficTable::MaxIntervalMs));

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
    if (intervalMs == 0 || intervalMs > MaxIntervalMs)
        throw std::out_of_range("Refresh interval out of range");
    std::uint32_t *r = writableRow(row);
    r[IntervalStream * Rows] = intervalMs;
    r[inStream(col) * Rows] = inDelta;
    r[(inStream(col) + 1) * Rows] = outDelta;
}

bool TrafficTable::rates(int col, int row, std::uint64_t &inRate, std::uint64_t &outRate) const
{
    checkDataCell(col, row);
    if (col == 0)
        throw GridError(indexOutOfRange());
    const std::uint32_t interval = word(IntervalStream, row);
    if (interval == 0)
        return false;
    inRate = rateOfDelta(word(inStream(col), row), interval);
    outRate = rateOfDelta(word(inStream(col) + 1, row), interval);
    return true;
}

void TrafficTable::throwOutOfRange()
{
    throw GridError(indexOutOfRange());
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

void TrafficTable::FreeWords::operator()(std::uint32_t *p) const
{
    std::free(p);
}

// The block as whole words of `streams` streams: the ones it has keep their
// values, the others are zero.
TrafficTable::Block TrafficTable::reshaped(const Block &b, std::size_t streams) const
{
    Block whole{newWords(streams), {}};
    if (b.words)
        std::memcpy(whole.words.get(), b.words.get(),
                    Rows * std::min(streams, m_streams) * sizeof(std::uint32_t));
    else
        b.packed.unpack(whole.words.get(), streams);
    return whole;
}

std::size_t TrafficTable::blockBytes(const Block &b) const
{
    return b.words ? Rows * m_streams * sizeof(std::uint32_t) : b.packed.bytes();
}

void TrafficTable::pack(Block &b, std::size_t streams)
{
    if (!b.words)
        return;
    b.packed = PackedBlock(b.words.get(), streams);
    b.words.reset();
}

// Every block before the one that holds the last row has filled.
std::size_t TrafficTable::filledBlocks() const
{
    const auto dataRows = static_cast<std::size_t>(rowCount() - 1);
    return dataRows == 0 ? 0 : (dataRows - 1) / Rows;
}

void TrafficTable::packFilledBlocks()
{
    for (std::size_t k = 0; k < filledBlocks(); ++k) {
        Block &b = m_blocks[k];
        const std::size_t before = blockBytes(b);
        pack(b, m_streams);
        m_storageBytes += blockBytes(b) - before;
    }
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
        m_blocks.push_back(Block{newWords(m_streams), {}});
        m_storageBytes += blockBytes(m_blocks.back());
    }
}

void TrafficTable::rowCountChanged(int oldCount, int newCount)
{
    resizeBlocks(newCount - 1);
    if (newCount == 1)
        std::fill(m_totals.begin(), m_totals.end(), ColumnTotals{});
    // Rows are appended one at a time: a block has filled when the rows reach
    // into the next.
    if ((newCount - 2) / RowsPerBlock > std::max(oldCount - 2, 0) / RowsPerBlock)
        packFilledBlocks();
}

void TrafficTable::colCountChanged(int /*oldCount*/, int newCount)
{
    m_headers.resize(static_cast<std::size_t>(newCount));
    m_totals.resize(static_cast<std::size_t>(newCount));
    const std::size_t streams = inStream(newCount);
    if (streams == m_streams)
        return;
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
}
