/*
 * Counts a failure before reporting it, so the first report carries 1.
 */
#include "sampling/ReadFailures.h"

void ReadFailures::failed(ReadFailure kind, std::string call, long long code)
{
    const std::uint64_t count = ++m_counts[static_cast<std::size_t>(kind)];
    if (m_report)
        m_report({kind, std::move(call), code, count});
}
