#pragma once
// rateOfDelta for many deltas over one interval, exactly, without a division
// per delta.

#include <cstdint>

// The rate of a delta over one interval, for an interval fixed over many
// deltas: a multiply where the interval divides a second, otherwise a
// multiply by its reciprocal and one step to the exact quotient (exact for
// every x below 2^63, and a delta times 1000 is below 2^42). An interval of 0
// (a row never written) gives 0.
class RateOf {
public:
    RateOf() = default;
    explicit RateOf(std::uint32_t intervalMs)
        : m_d(intervalMs), m_factor(intervalMs && 1000 % intervalMs == 0 ? 1000 / intervalMs : 0),
          m_inverse(intervalMs > 1 ? ~std::uint64_t{0} / intervalMs : 0)
    {
    }
    std::uint64_t operator()(std::uint32_t delta) const
    {
        if (m_factor != 0)
            return std::uint64_t{delta} * m_factor;
        const std::uint64_t x = std::uint64_t{delta} * 1000u;
        if (m_d == 0)
            return 0;
        auto q = static_cast<std::uint64_t>((static_cast<unsigned __int128>(x) * m_inverse) >> 64);
        if (x - q * m_d >= m_d)
            ++q;
        return q;
    }

private:
    std::uint64_t m_d = 0, m_factor = 0, m_inverse = 0;
};
