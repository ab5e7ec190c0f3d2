#pragma once
// What the header tip needs of a filled block of rows, made once when the
// block is packed: per interface column and direction the lowest and highest
// rate of the block, of each of its groups of 512 rows and of each of its
// groups of 32 (a row whose rates were never written counts as 0), and the
// sum of rate x interval over the written rows; per block the rows written
// and the time they span. The groups' extremes are kept as offsets from the
// block's lowest rate, in as many bits as its range needs.

#include "table/Bits.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class BlockSummary {
public:
    // Rows per group, from the block down.
    static constexpr int LevelRows[] = {4096, 512, 32};
    static constexpr int Levels = 3;

    BlockSummary() = default;
    // From a block's words as PackedBlock takes them: the times, the
    // intervals, then the in and out deltas of each interface column.
    // Fails with std::bad_alloc and leaves nothing behind.
    BlockSummary(const std::uint32_t *words, std::size_t streams);

    explicit operator bool() const { return m_bytes != nullptr; }

    std::uint32_t writtenRows() const { return header().written; }
    std::uint64_t spanMs() const { return header().spanMs; }
    // Rate r is 2 x (column - 1) for the way in, one more for the way out.
    std::uint64_t sum(std::size_t r) const { return rate(r).sum; }
    std::uint64_t highest(std::size_t r) const { return rate(r).hi; }
    // The lowest and highest rate r of group g at a level (0: the block).
    void range(std::size_t r, int level, std::size_t g, std::uint64_t &lo, std::uint64_t &hi) const
    {
        groups(r).range(level, g, lo, hi);
    }

    // One rate's groups, for reading many of them in turn.
    class RateGroups {
    public:
        RateGroups() = default;
        void range(int level, std::size_t g, std::uint64_t &lo, std::uint64_t &hi) const
        {
            if (level == 0 || m_width == 0) {
                lo = m_lo;
                hi = m_hi;
                return;
            }
            const std::size_t index = level == 1 ? g : LevelRows[0] / LevelRows[1] + g;
            lo = m_lo + readBits(m_bits, 2 * index, m_width);
            hi = m_lo + readBits(m_bits, 2 * index + 1, m_width);
        }

    private:
        friend class BlockSummary;
        RateGroups(const unsigned char *bits, std::uint64_t lo, std::uint64_t hi, std::uint32_t width)
            : m_bits(bits), m_lo(lo), m_hi(hi), m_width(width)
        {
        }
        const unsigned char *m_bits = nullptr;
        std::uint64_t m_lo = 0, m_hi = 0;
        std::uint32_t m_width = 0;
    };
    RateGroups groups(std::size_t r) const
    {
        const Rate &t = rate(r);
        return {m_bytes.get() + t.offset, t.lo, t.hi, t.width};
    }

    std::size_t bytes() const { return m_size; }

private:
    struct Header {
        std::uint32_t written = 0;
        std::uint64_t spanMs = 0;
    };
    struct Rate {
        std::uint64_t lo = 0, hi = 0, sum = 0;
        std::uint32_t offset = 0, width = 0; // of its groups' extremes
    };
    struct Free {
        void operator()(unsigned char *p) const;
    };
    const Header &header() const { return *reinterpret_cast<const Header *>(m_bytes.get()); }
    const Rate &rate(std::size_t r) const
    {
        return reinterpret_cast<const Rate *>(m_bytes.get() + sizeof(Header))[r];
    }

    std::unique_ptr<unsigned char[], Free> m_bytes;
    std::size_t m_size = 0;
};
