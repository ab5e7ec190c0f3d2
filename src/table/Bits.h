#pragma once
// Values of a fixed bit width, one after another, low bits first: written in
// order, read at any index in constant time. A reader loads the 8 bytes from
// a value's first, so a buffer of them ends with 8 bytes to spare.

#include <cstdint>
#include <cstring>
#include <utility>

// The lowest and highest of N values. Unsigned values are compared as signed
// ones with the top bit flipped, which the compiler makes vector code of with
// no more than SSE2 (which has no unsigned compare).
template <int N> std::pair<std::uint32_t, std::uint32_t> lowestHighest(const std::uint32_t *v)
{
    constexpr std::uint32_t Flip = 0x80000000u;
    auto lo = static_cast<std::int32_t>(v[0] ^ Flip), hi = lo;
    for (int i = 0; i < N; ++i) {
        const auto x = static_cast<std::int32_t>(v[i] ^ Flip);
        lo = x < lo ? x : lo;
        hi = x > hi ? x : hi;
    }
    return {static_cast<std::uint32_t>(lo) ^ Flip, static_cast<std::uint32_t>(hi) ^ Flip};
}

// Widths up to 56 bits.
inline std::uint64_t readBits(const unsigned char *bytes, std::uint64_t index, std::uint32_t width)
{
    if (width == 0)
        return 0;
    const std::uint64_t bit = index * width;
    std::uint64_t word;
    std::memcpy(&word, bytes + bit / 8, sizeof word);
    return (word >> (bit % 8)) & ((std::uint64_t{1} << width) - 1);
}

class BitWriter {
public:
    explicit BitWriter(unsigned char *out) : m_out(out) {}
    // Widths up to 32 bits; a value must fit its width.
    void put(std::uint32_t value, std::uint32_t width)
    {
        m_pending |= std::uint64_t{value} << m_bits;
        m_bits += width;
        if (m_bits >= 32) {
            const auto word = static_cast<std::uint32_t>(m_pending);
            std::memcpy(m_out, &word, sizeof word);
            m_out += sizeof word;
            m_pending >>= 32;
            m_bits -= 32;
        }
    }
    // Widths up to 56 bits.
    void putWide(std::uint64_t value, std::uint32_t width)
    {
        if (width > 32) {
            put(static_cast<std::uint32_t>(value), 32);
            put(static_cast<std::uint32_t>(value >> 32), width - 32);
        } else {
            put(static_cast<std::uint32_t>(value), width);
        }
    }
    // Writes out the last bits, in whole bytes.
    void finish()
    {
        for (; m_bits > 0; m_bits = m_bits > 8 ? m_bits - 8 : 0) {
            *m_out++ = static_cast<unsigned char>(m_pending);
            m_pending >>= 8;
        }
    }

private:
    unsigned char *m_out;
    std::uint64_t m_pending = 0;
    std::uint32_t m_bits = 0;
};
