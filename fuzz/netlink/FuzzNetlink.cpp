// Arbitrary bytes as one datagram of a link dump and of a stats dump. The
// bytes sit in a heap block of exactly their size, so any read past them is
// caught; the parse runs a second time on a copy one byte off alignment and
// must give the same answer; and what it gives must fit in what it was given.
// The request the datagram answers is taken from its first header, so the
// fuzzer reaches past the sequence check.

#include "platform/iphlpapi/linux/RtnlParse.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace rtnl {

bool operator==(const rtnl::LinkCounters &a, const rtnl::LinkCounters &b)
{
    return a.index == b.index && a.hasStats64 == b.hasStats64 && a.rxPackets == b.rxPackets &&
           a.txPackets == b.txPackets && a.rxBytes == b.rxBytes && a.txBytes == b.txBytes &&
           a.rxErrors == b.rxErrors && a.txErrors == b.txErrors && a.rxDropped == b.rxDropped &&
           a.txDropped == b.txDropped && a.multicast == b.multicast;
}

bool operator==(const rtnl::LinkInfo &a, const rtnl::LinkInfo &b)
{
    return a.index == b.index && a.type == b.type && a.flags == b.flags && a.mtu == b.mtu &&
           a.operState == b.operState && a.addrLen == b.addrLen && a.addr == b.addr && a.name == b.name &&
           a.alias == b.alias;
}

} // namespace rtnl

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

struct Parsed {
    rtnl::PartStatus links, stats;
    std::vector<rtnl::LinkInfo> linkOut;
    std::vector<rtnl::LinkCounters> statsOut;
};

Parsed parse(const std::uint8_t *data, std::size_t size, std::size_t offset, rtnl::Expect expect)
{
    // Exactly size bytes after offset: the block ends where the input does.
    const std::unique_ptr<std::byte[]> block(new std::byte[offset + size]);
    std::memcpy(block.get() + offset, data, size);
    const std::span<const std::byte> part(block.get() + offset, size);
    Parsed p;
    p.links = rtnl::parseLinkPart(part, expect, p.linkOut);
    p.stats = rtnl::parseStatsPart(part, expect, p.statsOut);
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    rtnl::Expect expect;
    if (size >= sizeof(nlmsghdr)) {
        nlmsghdr first;
        std::memcpy(&first, data, sizeof first);
        expect = {first.nlmsg_seq, first.nlmsg_pid};
    }
    const Parsed aligned = parse(data, size, 0, expect);
    const Parsed odd = parse(data, size, 1, expect);
    check(aligned.links == odd.links && aligned.stats == odd.stats);
    check(aligned.linkOut == odd.linkOut && aligned.statsOut == odd.statsOut);

    // Every interface came from a message of its own, inside the datagram.
    check(aligned.linkOut.size() <= size / (NLMSG_HDRLEN + sizeof(ifinfomsg)));
    check(aligned.statsOut.size() <= size / (NLMSG_HDRLEN + sizeof(if_stats_msg)));
    for (const rtnl::LinkInfo &link : aligned.linkOut) {
        check(link.addrLen <= link.addr.size());
        check(link.name.size() < size && link.name.find('\0') == std::string::npos);
        check(link.alias.size() < size && link.alias.find('\0') == std::string::npos);
    }
    // An empty datagram is never a whole answer.
    if (size == 0)
        check(aligned.links == rtnl::PartStatus::Failed && aligned.stats == rtnl::PartStatus::Failed);
    return 0;
}
