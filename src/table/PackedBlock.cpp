#include "table/PackedBlock.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

namespace {

// The least bits that hold every value up to max.
std::uint32_t widthOf(std::uint64_t max)
{
    return static_cast<std::uint32_t>(std::bit_width(max));
}

struct Fit {
    std::uint32_t base = 0;
    std::int32_t slope = 0;
    std::uint32_t width = 0;
};

// base and width with no slope: the values' offsets from their lowest.
Fit flatFit(const std::uint32_t *v)
{
    const auto [lo, hi] = lowestHighest<PackedBlock::Rows>(v);
    return {lo, 0, widthOf(hi - lo)};
}

// A slope from the first value to the last, for values that rise with the
// row (the time of day); kept only where it needs fewer bits.
Fit slopedFit(const std::uint32_t *v, int shift)
{
    const Fit flat = flatFit(v);
    const std::int64_t rise = static_cast<std::int64_t>(v[PackedBlock::Rows - 1]) - v[0];
    const std::int64_t slope = rise * (std::int64_t{1} << shift) / (PackedBlock::Rows - 1);
    if (slope == 0 || slope > std::numeric_limits<std::int32_t>::max() ||
        slope < std::numeric_limits<std::int32_t>::min())
        return flat;
    std::int64_t lo = std::numeric_limits<std::int64_t>::max(), hi = std::numeric_limits<std::int64_t>::min();
    for (int row = 0; row < PackedBlock::Rows; ++row) {
        const std::int64_t rest = v[row] - ((row * slope) >> shift);
        lo = std::min(lo, rest);
        hi = std::max(hi, rest);
    }
    const auto span = static_cast<std::uint64_t>(hi - lo);
    if (widthOf(span) >= flat.width)
        return flat;
    return {static_cast<std::uint32_t>(lo), static_cast<std::int32_t>(slope), widthOf(span)};
}

// Every value's offset from its prediction, `width` bits each.
void packBits(const std::uint32_t *v, const Fit &fit, int shift, unsigned char *out)
{
    if (fit.width == 0)
        return;
    if (fit.slope == 0 && fit.width == 32) {
        for (int row = 0; row < PackedBlock::Rows; ++row) {
            const std::uint32_t offset = v[row] - fit.base;
            std::memcpy(out + 4 * row, &offset, sizeof offset);
        }
        return;
    }
    if (fit.slope == 0 && fit.width <= 8) {
        // Eight values fill `width` bytes: each eight made in a word of their
        // own and stored whole (its bytes past `width` are zero, and the next
        // eight or the stream after overwrite them; the last stream's reach
        // into the bytes kept at the end).
        for (int row = 0; row < PackedBlock::Rows; row += 8, out += fit.width) {
            std::uint64_t word = 0;
            for (int i = 0; i < 8; ++i)
                word |= std::uint64_t{v[row + i] - fit.base} << (i * fit.width);
            std::memcpy(out, &word, sizeof word);
        }
        return;
    }
    BitWriter bits(out);
    if (fit.slope == 0) {
        for (int row = 0; row < PackedBlock::Rows; ++row)
            bits.put(v[row] - fit.base, fit.width);
    } else {
        for (int row = 0; row < PackedBlock::Rows; ++row) {
            const std::uint32_t predicted =
                fit.base + static_cast<std::uint32_t>((static_cast<std::int64_t>(row) * fit.slope) >> shift);
            bits.put(v[row] - predicted, fit.width);
        }
    }
    bits.finish();
}

} // namespace

void PackedBlock::Free::operator()(unsigned char *p) const
{
    std::free(p);
}

PackedBlock::PackedBlock(const std::uint32_t *words, std::size_t streams) : m_streams(streams)
{
    static_assert(Rows % 8 == 0, "a stream's bits end on a byte");
    std::vector<Fit> fits(streams);
    std::size_t size = streams * sizeof(Stream);
    for (std::size_t s = 0; s < streams; ++s) {
        fits[s] = s == 0 ? slopedFit(words, SlopeShift) : flatFit(words + s * Rows);
        size += fits[s].width * (Rows / 8);
    }
    // A value is read as the 8 bytes from its first: the last may reach past
    // the bits.
    size += sizeof(std::uint64_t);
    if (size > std::numeric_limits<std::uint32_t>::max())
        throw std::bad_alloc(); // beyond what a stream's offset holds
    auto *bytes = static_cast<unsigned char *>(std::malloc(size));
    if (!bytes)
        throw std::bad_alloc();
    m_bytes.reset(bytes);
    m_size = size;
    std::memset(bytes + size - sizeof(std::uint64_t), 0, sizeof(std::uint64_t));
    auto *table = reinterpret_cast<Stream *>(bytes);
    std::size_t offset = streams * sizeof(Stream);
    for (std::size_t s = 0; s < streams; ++s) {
        table[s] = Stream{fits[s].base, fits[s].slope, static_cast<std::uint32_t>(offset), fits[s].width};
        packBits(words + s * Rows, fits[s], SlopeShift, bytes + offset);
        offset += fits[s].width * (Rows / 8);
    }
}

void PackedBlock::unpack(std::uint32_t *words, std::size_t streams) const
{
    for (std::size_t s = 0; s < std::min(streams, m_streams); ++s) {
        for (int row = 0; row < Rows; ++row)
            words[s * Rows + static_cast<std::size_t>(row)] = value(s, row);
    }
}
