#pragma once
// Parsing of rtnetlink dump replies, apart from any socket: every length is
// checked before it is read, unknown attributes are skipped, and nothing is
// assumed about the alignment of the bytes, so recorded or hand-made replies
// can be fed in as they are.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace rtnl {

// What one received datagram of a dump said.
enum class PartStatus {
    More,   // the dump goes on in a later datagram
    Done,   // NLMSG_DONE: the dump is complete
    Failed, // error reply, malformed or truncated message, interrupted dump, stray message
};

// The request a reply must answer: its sequence number and our port id.
struct Expect {
    std::uint32_t seq = 0;
    std::uint32_t portId = 0;
};

// The parts of one interface's 64-bit link statistics that the table uses.
struct LinkCounters {
    std::uint32_t index = 0;
    bool hasStats64 = false; // false when the message carried no IFLA_STATS_LINK_64
    std::uint64_t rxPackets = 0;
    std::uint64_t txPackets = 0;
    std::uint64_t rxBytes = 0;
    std::uint64_t txBytes = 0;
    std::uint64_t rxErrors = 0;
    std::uint64_t txErrors = 0;
    std::uint64_t rxDropped = 0;
    std::uint64_t txDropped = 0;
    std::uint64_t multicast = 0; // received multicast
};

// What RTM_NEWLINK says about one interface that the table shows.
struct LinkInfo {
    std::uint32_t index = 0;
    std::uint32_t type = 0;  // ARPHRD_*
    std::uint32_t flags = 0; // IFF_*
    std::uint32_t mtu = 0;
    std::uint32_t operState = 0; // IF_OPER_*
    std::uint32_t addrLen = 0;
    std::array<std::uint8_t, 8> addr{};
    std::string name;
    std::string alias;
};

// Appends the interfaces of one datagram of an RTM_GETSTATS dump to out.
PartStatus parseStatsPart(std::span<const std::byte> part, Expect expect, std::vector<LinkCounters> &out);

// A link of `now` whose message carried no 64-bit statistics takes its
// counters from `before`, the previous reading, where that has the link: its
// rates read as unchanged for this reading, instead of a fall to zero and a
// spike on the next. Both are sorted by index.
void keepCountersOfLinksWithoutStats(std::vector<LinkCounters> &now, const std::vector<LinkCounters> &before);

// Appends the interfaces of one datagram of an RTM_GETLINK dump to out.
PartStatus parseLinkPart(std::span<const std::byte> part, Expect expect, std::vector<LinkInfo> &out);

} // namespace rtnl
