#include "table/BlockSummary.h"

#include "table/Bits.h"
#include "table/PackedBlock.h"
#include "table/RateOf.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace {

constexpr int Rows = PackedBlock::Rows;
constexpr int GroupRows = BlockSummary::LevelRows[BlockSummary::Levels - 1];
constexpr int Fan = BlockSummary::LevelRows[1] / GroupRows;
// The groups below the block: 8 of 512 rows, then 128 of 32.
constexpr std::size_t Groups = Rows / BlockSummary::LevelRows[1] + Rows / GroupRows;

struct Extremes {
    std::uint64_t lo = std::numeric_limits<std::uint64_t>::max(), hi = 0;
    void add(std::uint64_t v)
    {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    void add(const Extremes &e)
    {
        lo = std::min(lo, e.lo);
        hi = std::max(hi, e.hi);
    }
};

// One direction of one column: its extremes per group (those of 512 rows
// first), of the block, and its sum.
struct RateScan {
    Extremes groups[Groups];
    Extremes block;
    std::uint64_t sum = 0;
};

// Every rate computed, for intervals that change within the block or do not
// divide a second.
void scanRates(const std::uint32_t *deltas, const std::uint32_t *intervals, const RateOf *rateOf,
               RateScan &scan)
{
    constexpr std::size_t Large = Rows / BlockSummary::LevelRows[1];
    for (int g = 0; g < Rows / GroupRows; ++g) {
        Extremes &group = scan.groups[Large + static_cast<std::size_t>(g)];
        for (int row = g * GroupRows; row < (g + 1) * GroupRows; ++row) {
            const std::uint64_t rate = rateOf[row](deltas[row]); // 0 for a row never written
            group.add(rate);
            scan.sum += rate * intervals[row];
        }
    }
}

// One interval for every row that divides a second: a rate is the delta
// times `factor`, and rate x interval the delta times 1000.
void scanDeltas(const std::uint32_t *deltas, std::uint32_t factor, RateScan &scan)
{
    constexpr std::size_t Large = Rows / BlockSummary::LevelRows[1];
    for (int g = 0; g < Rows / GroupRows; ++g) {
        const auto [lo, hi] = lowestHighest<GroupRows>(deltas + g * GroupRows);
        scan.groups[Large + static_cast<std::size_t>(g)] = {std::uint64_t{lo} * factor,
                                                            std::uint64_t{hi} * factor};
    }
    // Apart from the extremes, so that both loops are vector code.
    std::uint64_t sum = 0;
    for (int row = 0; row < Rows; ++row)
        sum += deltas[row];
    scan.sum = sum * 1000;
}

// The interval that divides a second by which every row's rates were
// written, as its factor; 0 where there is none.
std::uint32_t steadyFactor(const std::uint32_t *intervals)
{
    const std::uint32_t first = intervals[0];
    if (first == 0 || 1000 % first != 0)
        return 0;
    for (int row = 1; row < Rows; ++row) {
        if (intervals[row] != first)
            return 0;
    }
    return 1000 / first;
}

void scanRate(const std::uint32_t *deltas, const std::uint32_t *intervals, std::uint32_t factor,
              const RateOf *rateOf, RateScan &scan)
{
    constexpr std::size_t Large = Rows / BlockSummary::LevelRows[1];
    if (factor != 0)
        scanDeltas(deltas, factor, scan);
    else
        scanRates(deltas, intervals, rateOf, scan);
    for (std::size_t g = Large; g < Groups; ++g)
        scan.groups[(g - Large) / Fan].add(scan.groups[g]);
    for (std::size_t g = 0; g < Large; ++g)
        scan.block.add(scan.groups[g]);
}

} // namespace

void BlockSummary::Free::operator()(unsigned char *p) const
{
    std::free(p);
}

BlockSummary::BlockSummary(const std::uint32_t *words, std::size_t streams)
{
    const std::uint32_t *intervals = words + Rows;
    const std::size_t rates = streams - 2;
    Header head;
    for (int row = 0; row < Rows; ++row) {
        head.written += intervals[row] != 0;
        head.spanMs += intervals[row];
    }
    const std::uint32_t factor = steadyFactor(intervals);
    // Each row's rate, where the deltas alone do not give it: a division
    // each, made once for a run of equal intervals.
    std::vector<RateOf> rateOf(factor ? 0 : Rows);
    for (std::size_t row = 0; row < rateOf.size(); ++row)
        rateOf[row] =
            row > 0 && intervals[row] == intervals[row - 1] ? rateOf[row - 1] : RateOf(intervals[row]);
    std::vector<RateScan> scans(rates);
    std::size_t size = sizeof(Header) + rates * sizeof(Rate);
    std::vector<Rate> table(rates);
    for (std::size_t r = 0; r < rates; ++r) {
        scanRate(words + (2 + r) * Rows, intervals, factor, rateOf.data(), scans[r]);
        Rate &t = table[r];
        t = {scans[r].block.lo, scans[r].block.hi, scans[r].sum, static_cast<std::uint32_t>(size),
             static_cast<std::uint32_t>(std::bit_width(scans[r].block.hi - scans[r].block.lo))};
        size += (2 * Groups * t.width + 7) / 8;
    }
    size += sizeof(std::uint64_t); // read as 8 bytes from a value's first
    if (size > std::numeric_limits<std::uint32_t>::max())
        throw std::bad_alloc();
    auto *bytes = static_cast<unsigned char *>(std::calloc(size, 1));
    if (!bytes)
        throw std::bad_alloc();
    m_bytes.reset(bytes);
    m_size = size;
    std::memcpy(bytes, &head, sizeof head);
    std::memcpy(bytes + sizeof(Header), table.data(), rates * sizeof(Rate));
    for (std::size_t r = 0; r < rates; ++r) {
        BitWriter bits(bytes + table[r].offset);
        for (const Extremes &e : scans[r].groups) {
            bits.putWide(e.lo - table[r].lo, table[r].width);
            bits.putWide(e.hi - table[r].lo, table[r].width);
        }
        bits.finish();
    }
}
