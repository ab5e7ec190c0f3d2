/*
 * Builds rtnetlink dump replies in memory and checks what the statistics and link parsers make of
 * them. A reply may span several datagrams: the caller hands each one to the parser with the same
 * vector, which grows until the end message turns the status from More to Done. A reply that
 * cannot be used gives Failed. Once a statistics dump is done, keepCountersOfLinksWithoutStats can
 * fill its gaps from the reading before it.
 */
#include "platform/iphlpapi/linux/RtnlParse.h"
#include "support/NetlinkBytes.h"

#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <linux/if_arp.h>
#include <linux/if_link.h>

using rtnl::PartStatus;

namespace {

// A reply has to carry both of these numbers; the bad replies below include one that is off by one
// in the sequence and one that is off by one in the port.
const rtnl::Expect expect{testSeq, testPort};

// The fields get different values, so that a parser that swaps two of them is caught. The byte
// totals follow from the packet counts: 10 packets received give 1010 bytes.
rtnl_link_stats64 statsWith(std::uint64_t rxPackets, std::uint64_t txPackets, std::uint64_t multicast)
{
    rtnl_link_stats64 stats{};
    stats.rx_packets = rxPackets;
    stats.tx_packets = txPackets;
    stats.multicast = multicast;
    stats.rx_bytes = 1000 + rxPackets;
    stats.tx_bytes = 2000 + txPackets;
    stats.rx_errors = 3;
    stats.tx_errors = 4;
    stats.rx_dropped = 5;
    stats.tx_dropped = 6;
    return stats;
}

if_stats_msg statsHeader(std::uint32_t index)
{
    if_stats_msg header{};
    header.ifindex = index;
    header.filter_mask = IFLA_STATS_FILTER_BIT(IFLA_STATS_LINK_64);
    return header;
}

// Appends one complete statistics message and returns the same builder, so calls can be chained.
// The default flag marks the message as one of a multipart dump.
NetlinkBytes &addStats(NetlinkBytes &b, std::uint32_t index, const rtnl_link_stats64 &stats,
                       std::uint16_t flags = NLM_F_MULTI)
{
    return b.message(RTM_NEWSTATS, flags).value(statsHeader(index)).attr(IFLA_STATS_LINK_64, stats);
}

ifinfomsg linkHeader(int index, unsigned short type, unsigned flags)
{
    ifinfomsg header{};
    header.ifi_index = index;
    header.ifi_type = type;
    header.ifi_flags = flags;
    return header;
}

// For tests that look at the status alone; the links collected before a failure are dropped with
// the local vector.
PartStatus parseStats(const std::vector<std::byte> &bytes)
{
    std::vector<rtnl::LinkCounters> out;
    return rtnl::parseStatsPart(bytes, expect, out);
}

PartStatus parseLinks(const std::vector<std::byte> &bytes)
{
    std::vector<rtnl::LinkInfo> out;
    return rtnl::parseLinkPart(bytes, expect, out);
}

} // namespace

TEST(RtnlStatsDump, CollectsLinksAcrossParts)
{
    NetlinkBytes first;
    // This datagram gets no end message, which is why parsing it gives More and not Done.
    addStats(first, 1, statsWith(10, 11, 0));
    addStats(first, 2, statsWith(20, 21, 2));
    NetlinkBytes second;
    // An attribute this code does not know comes before the statistics.
    second.message(RTM_NEWSTATS, NLM_F_MULTI)
        .value(statsHeader(5))
        .attr<std::uint64_t>(IFLA_STATS_LINK_XSTATS + 40, 0xdeadbeef)
        .attr(IFLA_STATS_LINK_64, statsWith(0x1'0000'0005, 0x2'0000'0007, 1));
    second.done();

    std::vector<rtnl::LinkCounters> out;
    EXPECT_EQ(rtnl::parseStatsPart(first.bytes(), expect, out), PartStatus::More);
    ASSERT_EQ(out.size(), 2u);
    // The same vector goes in again: the third link must be added behind the two from the first
    // datagram, not replace them.
    EXPECT_EQ(rtnl::parseStatsPart(second.bytes(), expect, out), PartStatus::Done);
    ASSERT_EQ(out.size(), 3u);

    EXPECT_EQ(out[0].index, 1u);
    EXPECT_EQ(out[1].index, 2u);
    EXPECT_EQ(out[1].multicast, 2u);
    const rtnl::LinkCounters &last = out[2];
    EXPECT_EQ(last.index, 5u);
    EXPECT_TRUE(last.hasStats64);
    EXPECT_EQ(last.rxPackets, 0x1'0000'0005u);
    EXPECT_EQ(last.txPackets, 0x2'0000'0007u);
    EXPECT_EQ(last.multicast, 1u);
    // 1000 + 0x1'0000'0005 is 4294968301, beyond 32 bits, so a counter cut to its low half would
    // fail here.
    EXPECT_EQ(last.rxBytes, 1000u + 0x1'0000'0005u);
    EXPECT_EQ(last.txBytes, 2000u + 0x2'0000'0007u);
    EXPECT_EQ(last.rxErrors, 3u);
    EXPECT_EQ(last.txErrors, 4u);
    EXPECT_EQ(last.rxDropped, 5u);
    EXPECT_EQ(last.txDropped, 6u);
}

TEST(RtnlStatsDump, LinkWithoutStats64KeepsItsPlaceWithZeroCounters)
{
    NetlinkBytes b;
    addStats(b, 1, statsWith(10, 11, 0));
    // The message ends after its header, with no attributes. That is a valid reply and not a
    // failure: the link still gets an entry between its neighbours.
    b.message(RTM_NEWSTATS, NLM_F_MULTI).value(statsHeader(2));
    addStats(b, 3, statsWith(30, 31, 0));
    b.done();

    std::vector<rtnl::LinkCounters> out;
    ASSERT_EQ(rtnl::parseStatsPart(b.bytes(), expect, out), PartStatus::Done);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1].index, 2u);
    // This flag is what tells missing statistics from counters that really are 0.
    EXPECT_FALSE(out[1].hasStats64);
    EXPECT_EQ(out[1].rxPackets, 0u);
    EXPECT_EQ(out[1].txPackets, 0u);
    EXPECT_EQ(out[2].rxPackets, 30u);
}

// The next reading keeps such a link's previous counters, so that its rates
// show no fall to zero and no spike after; a link new in it keeps its zeros.
TEST(RtnlStatsDump, LinkWithoutStats64KeepsItsPreviousCounters)
{
    NetlinkBytes first;
    addStats(first, 1, statsWith(10, 11, 0));
    addStats(first, 2, statsWith(20, 21, 0));
    first.done();
    std::vector<rtnl::LinkCounters> before;
    ASSERT_EQ(rtnl::parseStatsPart(first.bytes(), expect, before), PartStatus::Done);

    NetlinkBytes second;
    addStats(second, 1, statsWith(15, 16, 0));
    second.message(RTM_NEWSTATS, NLM_F_MULTI).value(statsHeader(2));
    second.message(RTM_NEWSTATS, NLM_F_MULTI).value(statsHeader(4));
    second.done();
    std::vector<rtnl::LinkCounters> now;
    ASSERT_EQ(rtnl::parseStatsPart(second.bytes(), expect, now), PartStatus::Done);
    // Link 1 has its own 15 and must not fall back to 10. Link 2 came without statistics and takes
    // 20 and 21 from the earlier reading. Link 4 is not in that reading, so there is nothing to
    // take.
    rtnl::keepCountersOfLinksWithoutStats(now, before);

    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(now[0].rxPackets, 15u) << "a link with its statistics reads them";
    EXPECT_EQ(now[1].index, 2u);
    EXPECT_EQ(now[1].rxPackets, 20u);
    EXPECT_EQ(now[1].txPackets, 21u);
    EXPECT_EQ(now[2].index, 4u);
    EXPECT_EQ(now[2].rxPackets, 0u) << "nothing to keep for a new link";
}

TEST(RtnlStatsDump, AcceptsLongerAndShorterStatsRecordsOfOtherKernels)
{
    // A newer kernel's record with more fields, and an older one that ends
    // right after the multicast count.
    std::byte longer[sizeof(rtnl_link_stats64) + 16] = {};
    const rtnl_link_stats64 stats = statsWith(8, 9, 1);
    // The known fields come first and the 16 extra bytes stay 0; the parser has to accept the
    // surplus length and read the front.
    std::memcpy(longer, &stats, sizeof stats);
    NetlinkBytes b;
    b.message(RTM_NEWSTATS, NLM_F_MULTI)
        .value(statsHeader(1))
        .attr(IFLA_STATS_LINK_64, longer, sizeof longer);
    // The multicast count is at offset 64, so this record is 72 bytes long. The fields the parser
    // reads all lie within it, the last drop count at offset 56 included.
    b.message(RTM_NEWSTATS, NLM_F_MULTI)
        .value(statsHeader(2))
        .attr(IFLA_STATS_LINK_64, &stats, offsetof(rtnl_link_stats64, multicast) + 8);
    b.done();

    std::vector<rtnl::LinkCounters> out;
    ASSERT_EQ(rtnl::parseStatsPart(b.bytes(), expect, out), PartStatus::Done);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].rxPackets, 8u);
    EXPECT_EQ(out[1].multicast, 1u);
    EXPECT_EQ(out[1].txDropped, 6u);
}

// Every way a reply can be refused.
struct BadReply {
    const char *what;
    std::function<std::vector<std::byte>()> bytes;
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of BadReply. Without
// it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const BadReply &reply, std::ostream *os)
{
    *os << reply.what;
}

class RtnlStatsDumpFails : public testing::TestWithParam<BadReply> {};

TEST_P(RtnlStatsDumpFails, OnBadReply)
{
    EXPECT_EQ(parseStats(GetParam().bytes()), PartStatus::Failed) << GetParam().what;
}

// The cut counts bytes taken off the end, not the length that remains. It must not exceed the
// size, or the unsigned subtraction wraps. Cutting size() - 8 leaves 8 bytes, half of a 16-byte
// message header.
std::vector<std::byte> truncatedAt(std::vector<std::byte> bytes, std::size_t cut)
{
    bytes.resize(bytes.size() - cut);
    return bytes;
}

// The flags go on the second message only, so a parser that checks just the first one would miss
// an interrupted dump. Both messages have the same size, which the case with the overlong
// attribute relies on.
std::vector<std::byte> withStats(std::uint16_t flags = NLM_F_MULTI)
{
    NetlinkBytes b;
    addStats(b, 1, statsWith(1, 1, 0));
    return addStats(b, 2, statsWith(2, 2, 0), flags).bytes();
}

const BadReply badReplies[] = {
    {"error reply",
     [] {
         nlmsgerr error{};
         // Netlink carries errors as negative errno values; 0 here would be an acknowledgement.
         error.error = -EPERM;
         return NetlinkBytes().message(NLMSG_ERROR, 0).value(error).bytes();
     }},
    {"empty datagram", [] { return std::vector<std::byte>{}; }},
    {"shorter than a message header", [] { return truncatedAt(withStats(), withStats().size() - 8); }},
    {"last message cut short", [] { return truncatedAt(withStats(), 4); }},
    {"message length below its header",
     [] {
         auto bytes = NetlinkBytes().message(RTM_NEWSTATS).bytes();
         const std::uint32_t len = 8;
         // The length is the first field of the header, so this overwrites it in place. A parser
         // that stepped on by 8 would land inside the header it had just read.
         std::memcpy(bytes.data(), &len, sizeof len);
         return bytes;
     }},
    {"attribute longer than its message",
     [] {
         auto bytes = withStats();
         // The last attribute's length field sits right after the last
         // message's if_stats_msg.
         const std::size_t lastAttr = bytes.size() / 2 + NLMSG_HDRLEN + sizeof(if_stats_msg);
         const std::uint16_t len = 0x7ff0;
         std::memcpy(bytes.data() + lastAttr, &len, sizeof len);
         return bytes;
     }},
    {"stats record too short for its fields",
     [] {
         // Cut to 40 bytes, the record ends just before the count of send errors, so a field the
         // parser needs is missing.
         const rtnl_link_stats64 stats{};
         return NetlinkBytes()
             .message(RTM_NEWSTATS)
             .value(statsHeader(1))
             .attr(IFLA_STATS_LINK_64, &stats, 40)
             .bytes();
     }},
    {"stats message without its header",
     [] { return NetlinkBytes().message(RTM_NEWSTATS).value(std::uint32_t{1}).bytes(); }},
    {"interrupted dump", [] { return withStats(NLM_F_MULTI | NLM_F_DUMP_INTR); }},
    {"interrupted dump flagged on its end",
     [] {
         NetlinkBytes b;
         addStats(b, 1, statsWith(1, 1, 0));
         // The statistics before it are good; the flag comes only with the end message, so that
         // one has to be checked too. It means that the links changed during the dump and the
         // entries may not fit together.
         return b.done(0, NLM_F_MULTI | NLM_F_DUMP_INTR).bytes();
     }},
    {"dump ended on an error", [] { return NetlinkBytes().done(-EMSGSIZE).bytes(); }},
    {"reply to another request",
     [] {
         return NetlinkBytes()
             .message(RTM_NEWSTATS, NLM_F_MULTI, testSeq - 1)
             .value(statsHeader(1))
             .attr(IFLA_STATS_LINK_64, statsWith(1, 1, 0))
             .bytes();
     }},
    {"reply to another socket",
     [] {
         // A link without statistics is accepted elsewhere, so it is the port that gets this one
         // refused.
         return NetlinkBytes()
             .message(RTM_NEWSTATS, NLM_F_MULTI, testSeq, testPort + 1)
             .value(statsHeader(1))
             .bytes();
     }},
    {"message of another kind",
     [] { return NetlinkBytes().message(RTM_NEWLINK).value(linkHeader(1, ARPHRD_ETHER, 0)).bytes(); }},
};

INSTANTIATE_TEST_SUITE_P(Replies, RtnlStatsDumpFails, testing::ValuesIn(badReplies), TestName());

TEST(RtnlLinkDump, ReadsNamesAliasesAndDetails)
{
    const std::uint8_t mac[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
    const std::uint8_t longAddr[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    NetlinkBytes b;
    b.message(RTM_NEWLINK, NLM_F_MULTI)
        .value(linkHeader(1, ARPHRD_LOOPBACK, IFF_UP | IFF_LOOPBACK))
        .attr(IFLA_IFNAME, "lo")
        .attr<std::uint32_t>(IFLA_MTU, 65536);
    b.message(RTM_NEWLINK, NLM_F_MULTI)
        .value(linkHeader(7, ARPHRD_ETHER, IFF_UP | IFF_BROADCAST))
        .attr(IFLA_IFNAME, "eth0")
        .attr<std::uint32_t>(NLA_F_NESTED | 0x7fff, 12345) // unknown, nested
        .attr(IFLA_IFALIAS, "uplink")
        .attr(IFLA_ADDRESS, mac, sizeof mac)
        .attr<std::uint8_t>(IFLA_OPERSTATE, IF_OPER_UP)
        .attr<std::uint32_t>(IFLA_MTU, 1500);
    // Here the address comes before the name, and there is neither an MTU nor a state: the order
    // is free and those two may be absent.
    b.message(RTM_NEWLINK, NLM_F_MULTI)
        .value(linkHeader(9, 32 /* ARPHRD_INFINIBAND */, 0))
        .attr(IFLA_ADDRESS, longAddr, sizeof longAddr)
        .attr(IFLA_IFNAME, "ib0");
    b.done();

    std::vector<rtnl::LinkInfo> out;
    ASSERT_EQ(rtnl::parseLinkPart(b.bytes(), expect, out), PartStatus::Done);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].name, "lo");
    EXPECT_EQ(out[0].alias, "");
    EXPECT_EQ(out[0].type, unsigned{ARPHRD_LOOPBACK});
    EXPECT_EQ(out[0].mtu, 65536u);

    const rtnl::LinkInfo &eth = out[1];
    EXPECT_EQ(eth.index, 7u);
    EXPECT_EQ(eth.name, "eth0");
    EXPECT_EQ(eth.alias, "uplink");
    EXPECT_EQ(eth.flags, unsigned{IFF_UP | IFF_BROADCAST});
    EXPECT_EQ(eth.operState, unsigned{IF_OPER_UP});
    EXPECT_EQ(eth.mtu, 1500u);
    ASSERT_EQ(eth.addrLen, 6u);
    EXPECT_EQ(std::memcmp(eth.addr.data(), mac, 6), 0);

    // Addresses longer than the row's field keep their first bytes.
    EXPECT_EQ(out[2].addrLen, 8u);
    EXPECT_EQ(std::memcmp(out[2].addr.data(), longAddr, 8), 0);
}

TEST(RtnlLinkDump, RefusesLinksItCannotRead)
{
    // Wraps the given attributes in one link message with a good header. No end message follows,
    // so a link that can be read gives More.
    const auto link = [](auto addAttrs) {
        NetlinkBytes b;
        b.message(RTM_NEWLINK, NLM_F_MULTI).value(linkHeader(3, ARPHRD_ETHER, 0));
        addAttrs(b);
        return b.bytes();
    };
    // The good case comes first: a name alone is enough, so the failures below are due to what
    // each one changes.
    EXPECT_EQ(parseLinks(link([](NetlinkBytes &b) { b.attr(IFLA_IFNAME, "ok"); })), PartStatus::More);
    EXPECT_EQ(parseLinks(link([](NetlinkBytes &b) { b.attr<std::uint32_t>(IFLA_MTU, 1500); })),
              PartStatus::Failed)
        << "no name";
    EXPECT_EQ(
        parseLinks(link([](NetlinkBytes &b) { b.attr(IFLA_IFNAME, "x").attr<std::uint16_t>(IFLA_MTU, 1); })),
        PartStatus::Failed)
        << "short MTU";
    EXPECT_EQ(parseLinks(link([](NetlinkBytes &b) { b.attr(IFLA_IFNAME, "x").attr(IFLA_OPERSTATE, "", 0); })),
              PartStatus::Failed)
        << "empty operational state";
    // Eight bytes are only half of an ifinfomsg, which takes 16.
    EXPECT_EQ(parseLinks(NetlinkBytes().message(RTM_NEWLINK).value(std::uint64_t{0}).bytes()),
              PartStatus::Failed)
        << "header cut short";
}
