#pragma once
// A filled block of the traffic table's rows, packed. The block's words are
// streams of Rows values each (the times of day, the intervals, and each
// interface's in and out deltas). Each stream keeps a base, a slope and a bit
// width, and every value as its offset from base + slope x row in that many
// bits (frame-of-reference packing; the slope follows the time of day, which
// rises with the row). Any 32-bit value reads back exactly as written, the
// intervals' full 32 bits included, and any one of them is read in constant
// time: there is nothing to decode from the block's start.

#include "table/Bits.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

class PackedBlock {
public:
    static constexpr int Rows = 4096;

    PackedBlock() = default;
    // Packs `streams` streams of Rows words each, stream s at words + s * Rows.
    // Fails with std::bad_alloc and leaves nothing behind.
    PackedBlock(const std::uint32_t *words, std::size_t streams);

    explicit operator bool() const { return m_bytes != nullptr; }

    std::uint32_t value(std::size_t stream, int row) const { return reader(stream)(row); }

    // One stream's values, for reading many of them in turn.
    class Reader {
    public:
        Reader() = default;
        std::uint32_t operator()(int row) const
        {
            const auto predicted =
                m_base + static_cast<std::uint32_t>((static_cast<std::int64_t>(row) * m_slope) >> SlopeShift);
            return predicted +
                   static_cast<std::uint32_t>(readBits(m_bits, static_cast<std::uint64_t>(row), m_width));
        }

    private:
        friend class PackedBlock;
        Reader(const unsigned char *bits, std::uint32_t base, std::int32_t slope, std::uint32_t width)
            : m_bits(bits), m_base(base), m_slope(slope), m_width(width)
        {
        }
        const unsigned char *m_bits = nullptr;
        std::uint32_t m_base = 0;
        std::int32_t m_slope = 0;
        std::uint32_t m_width = 0;
    };
    Reader reader(std::size_t stream) const
    {
        const Stream &s = this->stream(stream);
        return {m_bytes.get() + s.offset, s.base, s.slope, s.width};
    }
    // Writes the streams back as Rows words each, stream s at words + s * Rows
    // for s below `streams` (which may be fewer than were packed).
    void unpack(std::uint32_t *words, std::size_t streams) const;

    // Bytes held.
    std::size_t bytes() const { return m_size; }

private:
    static constexpr int SlopeShift = 16;
    struct Stream {
        std::uint32_t base = 0;
        std::int32_t slope = 0;   // per row, in 1/65536
        std::uint32_t offset = 0; // of its bits, in bytes from the block's start
        std::uint32_t width = 0;
    };
    struct Free {
        void operator()(unsigned char *p) const;
    };

    const Stream &stream(std::size_t s) const { return reinterpret_cast<const Stream *>(m_bytes.get())[s]; }

    std::unique_ptr<unsigned char[], Free> m_bytes;
    std::size_t m_streams = 0;
    std::size_t m_size = 0;
};
