#include "platform/iphlpapi/linux/IfTableSource.h"
#include "platform/iphlpapi/linux/IfRow.h"

#include <algorithm>
#include <linux/if.h>
#include <linux/if_link.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

namespace {

template <class T> std::span<const std::byte> bytesOf(const T &value)
{
    return std::as_bytes(std::span(&value, 1));
}

constexpr auto byIndex = [](const auto &a, const auto &b) { return a.index < b.index; };

} // namespace

bool IfTableSource::readCounters()
{
    if_stats_msg request{};
    request.family = AF_UNSPEC;
    request.filter_mask = IFLA_STATS_FILTER_BIT(IFLA_STATS_LINK_64);
    // The last reading's counters go to m_before, and m_counters takes the
    // storage of the one before that, so that a reading allocates nothing.
    m_before.swap(m_counters);
    m_counters.clear();
    const bool ok = m_request.dump(RTM_GETSTATS, bytesOf(request), [this](auto part, rtnl::Expect expect) {
        return rtnl::parseStatsPart(part, expect, m_counters);
    });
    if (!ok) {
        m_counters.swap(m_before); // kept for the next reading's links without statistics
        return false;
    }
    // Kernels that walk their links in hash order rather than by index give
    // another order past 256 links; the rows come by index either way.
    if (!std::is_sorted(m_counters.begin(), m_counters.end(), byIndex))
        std::sort(m_counters.begin(), m_counters.end(), byIndex);
    rtnl::keepCountersOfLinksWithoutStats(m_counters, m_before);
    return true;
}

bool IfTableSource::readLinks()
{
    // The link statistics are left out: they come from the other dump, and
    // they are the larger part of each message.
    struct {
        ifinfomsg header;
        rtattr maskAttr;
        std::uint32_t mask;
    } request{};
    static_assert(sizeof request == NLMSG_ALIGN(sizeof(ifinfomsg)) + RTA_SPACE(sizeof(std::uint32_t)));
    request.header.ifi_family = AF_UNSPEC;
    request.maskAttr.rta_len = RTA_LENGTH(sizeof request.mask);
    request.maskAttr.rta_type = IFLA_EXT_MASK;
    request.mask = RTEXT_FILTER_SKIP_STATS;
    m_links.clear();
    m_linksValid = m_request.dump(RTM_GETLINK, bytesOf(request), [this](auto part, rtnl::Expect expect) {
        return rtnl::parseLinkPart(part, expect, m_links);
    });
    if (!m_linksValid)
        return false;
    if (!std::is_sorted(m_links.begin(), m_links.end(), byIndex))
        std::sort(m_links.begin(), m_links.end(), byIndex);
    m_anyLinkDown =
        std::any_of(m_links.begin(), m_links.end(), [](const auto &link) { return !(link.flags & IFF_UP); });
    m_linksRead = Clock::now();
    return true;
}

bool IfTableSource::linksMatchCounters() const
{
    return std::equal(m_links.begin(), m_links.end(), m_counters.begin(), m_counters.end(),
                      [](const auto &link, const auto &counters) { return link.index == counters.index; });
}

bool IfTableSource::refreshLinksIfNeeded()
{
    // Drained before the dump, so that a change during the dump stays queued
    // and brings the next reading here again.
    const bool announced = m_listener.drainChanged();
    const bool quietChangePossible = m_anyLinkDown && Clock::now() - m_linksRead >= m_quietChangeAge;
    if (m_linksValid && !announced && !quietChangePossible && linksMatchCounters())
        return true;
    return readLinks();
}

DWORD IfTableSource::getIfTable(MIB_IFTABLE *table, DWORD *size)
{
    if (size == nullptr)
        return ERROR_INVALID_PARAMETER;
    const bool sizeJustAnswered = m_countersAnsweredSize && Clock::now() - m_countersRead <= m_sizeAnswerAge;
    m_countersAnsweredSize = false;
    if (!sizeJustAnswered) {
        m_countersRead = Clock::now();
        if (!readCounters())
            return ERROR_GEN_FAILURE;
    }
    const std::size_t count = m_counters.size();
    if (count > (DWORD(-1) - MIB_IFTABLE_HEADER) / sizeof(MIB_IFROW))
        return ERROR_GEN_FAILURE;
    const DWORD needed = ifTableSize(count);
    if (table == nullptr || *size < needed) {
        *size = needed;
        m_countersAnsweredSize = true;
        return ERROR_INSUFFICIENT_BUFFER;
    }
    if (!refreshLinksIfNeeded())
        return ERROR_GEN_FAILURE;
    // A link that came or went between the two dumps: this reading cannot
    // name every row. The sets differ, so the next reading dumps the links
    // again.
    if (!linksMatchCounters())
        return ERROR_GEN_FAILURE;

    table->dwNumEntries = static_cast<DWORD>(count);
    for (std::size_t i = 0; i < count; ++i)
        fillIfRow(table->table[i], m_counters[i], m_links[i]);
    return NO_ERROR;
}
