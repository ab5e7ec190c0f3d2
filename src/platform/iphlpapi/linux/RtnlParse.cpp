#include "platform/iphlpapi/linux/RtnlParse.h"

#include <algorithm>
#include <cstring>
#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>

namespace rtnl {
namespace {

using Bytes = std::span<const std::byte>;

// Copies a header-like struct out of bytes that may be unaligned; false when
// there are fewer bytes than the struct.
template <class T> bool readStruct(Bytes bytes, T &value)
{
    if (bytes.size() < sizeof(T))
        return false;
    std::memcpy(&value, bytes.data(), sizeof(T));
    return true;
}

// The rest of bytes after an item of length len, padded to 4; empty when the
// padding runs past the end (the last item needs none).
Bytes afterAligned(Bytes bytes, std::size_t len)
{
    const std::size_t step = NLMSG_ALIGN(len);
    return step >= bytes.size() ? Bytes{} : bytes.subspan(step);
}

// Calls onAttr(type, payload) for every attribute in bytes. False when an
// attribute's length is impossible or bytes end inside a header.
template <class OnAttr> bool walkAttrs(Bytes bytes, OnAttr onAttr)
{
    while (!bytes.empty()) {
        rtattr attr;
        if (!readStruct(bytes, attr) || attr.rta_len < sizeof attr || attr.rta_len > bytes.size())
            return false;
        const Bytes payload = bytes.subspan(RTA_LENGTH(0), attr.rta_len - RTA_LENGTH(0));
        if (!onAttr(attr.rta_type & NLA_TYPE_MASK, payload))
            return false;
        bytes = afterAligned(bytes, attr.rta_len);
    }
    return true;
}

// Walks the messages of one datagram: checks each header against the request
// and hands the payload of every message of the expected type to onMessage.
template <class OnMessage>
PartStatus walkMessages(Bytes part, Expect expect, std::uint16_t expectedType, OnMessage onMessage)
{
    if (part.empty())
        return PartStatus::Failed;
    while (!part.empty()) {
        nlmsghdr header;
        if (!readStruct(part, header) || header.nlmsg_len < NLMSG_HDRLEN || header.nlmsg_len > part.size())
            return PartStatus::Failed;
        if (header.nlmsg_seq != expect.seq || header.nlmsg_pid != expect.portId)
            return PartStatus::Failed;
        // The set of links changed while the kernel walked it: parts may be
        // missing or doubled.
        if (header.nlmsg_flags & NLM_F_DUMP_INTR)
            return PartStatus::Failed;
        const Bytes payload = part.subspan(NLMSG_HDRLEN, header.nlmsg_len - NLMSG_HDRLEN);
        switch (header.nlmsg_type) {
        case NLMSG_DONE: {
            // The kernel puts the dump's final result here; negative means
            // the dump ended on an error.
            int result = 0;
            if (readStruct(payload, result) && result < 0)
                return PartStatus::Failed;
            return PartStatus::Done;
        }
        case NLMSG_NOOP:
            break;
        default:
            if (header.nlmsg_type != expectedType || !onMessage(payload))
                return PartStatus::Failed;
        }
        part = afterAligned(part, header.nlmsg_len);
    }
    return PartStatus::More;
}

bool readU32(Bytes payload, std::uint32_t &value)
{
    return readStruct(payload, value);
}

// A string attribute: its bytes up to the first NUL, or all of them.
std::string readString(Bytes payload)
{
    const auto *begin = reinterpret_cast<const char *>(payload.data());
    const auto *end = std::find(begin, begin + payload.size(), '\0');
    return std::string(begin, end);
}

bool parseStats64(Bytes payload, LinkCounters &counters)
{
    // Older kernels send a shorter record, newer ones a longer one; the
    // fields used here are at its start.
    constexpr std::size_t needed = offsetof(rtnl_link_stats64, multicast) + sizeof(__u64);
    if (payload.size() < needed)
        return false;
    rtnl_link_stats64 stats{};
    std::memcpy(&stats, payload.data(), std::min(payload.size(), sizeof stats));
    counters.hasStats64 = true;
    counters.rxPackets = stats.rx_packets;
    counters.txPackets = stats.tx_packets;
    counters.rxBytes = stats.rx_bytes;
    counters.txBytes = stats.tx_bytes;
    counters.rxErrors = stats.rx_errors;
    counters.txErrors = stats.tx_errors;
    counters.rxDropped = stats.rx_dropped;
    counters.txDropped = stats.tx_dropped;
    counters.multicast = stats.multicast;
    return true;
}

} // namespace

void keepCountersOfLinksWithoutStats(std::vector<LinkCounters> &now, const std::vector<LinkCounters> &before)
{
    auto kept = before.begin();
    for (LinkCounters &link : now) {
        if (link.hasStats64)
            continue;
        kept = std::lower_bound(kept, before.end(), link.index,
                                [](const LinkCounters &c, std::uint32_t index) { return c.index < index; });
        if (kept != before.end() && kept->index == link.index)
            link = *kept;
    }
}

namespace {

bool parseStatsMessage(Bytes payload, std::vector<LinkCounters> &out)
{
    if_stats_msg header;
    if (!readStruct(payload, header))
        return false;
    LinkCounters counters;
    counters.index = header.ifindex;
    const bool ok = walkAttrs(afterAligned(payload, sizeof header), [&](unsigned type, Bytes attr) {
        return type != IFLA_STATS_LINK_64 || parseStats64(attr, counters);
    });
    if (ok)
        out.push_back(counters);
    return ok;
}

bool parseLinkAttr(unsigned type, Bytes attr, LinkInfo &info, bool &hasName)
{
    switch (type) {
    case IFLA_IFNAME:
        info.name = readString(attr);
        hasName = true;
        return true;
    case IFLA_IFALIAS:
        info.alias = readString(attr);
        return true;
    case IFLA_MTU:
        return readU32(attr, info.mtu);
    case IFLA_OPERSTATE:
        if (attr.empty())
            return false;
        info.operState = std::to_integer<std::uint8_t>(attr[0]);
        return true;
    case IFLA_ADDRESS:
        info.addrLen = static_cast<std::uint32_t>(std::min(attr.size(), info.addr.size()));
        std::memcpy(info.addr.data(), attr.data(), info.addrLen);
        return true;
    default:
        return true;
    }
}

bool parseLinkMessage(Bytes payload, std::vector<LinkInfo> &out)
{
    ifinfomsg header;
    if (!readStruct(payload, header))
        return false;
    LinkInfo info;
    info.index = static_cast<std::uint32_t>(header.ifi_index);
    info.type = header.ifi_type;
    info.flags = header.ifi_flags;
    bool hasName = false;
    const bool ok = walkAttrs(afterAligned(payload, sizeof header), [&](unsigned type, Bytes attr) {
        return parseLinkAttr(type, attr, info, hasName);
    });
    // Every link has a name; a message without one is not one we understand.
    if (!ok || !hasName)
        return false;
    out.push_back(std::move(info));
    return true;
}

} // namespace

PartStatus parseStatsPart(Bytes part, Expect expect, std::vector<LinkCounters> &out)
{
    return walkMessages(part, expect, RTM_NEWSTATS,
                        [&](Bytes payload) { return parseStatsMessage(payload, out); });
}

PartStatus parseLinkPart(Bytes part, Expect expect, std::vector<LinkInfo> &out)
{
    return walkMessages(part, expect, RTM_NEWLINK,
                        [&](Bytes payload) { return parseLinkMessage(payload, out); });
}

} // namespace rtnl
