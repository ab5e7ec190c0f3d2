// The reader against the kernel, in a network namespace of its own, where
// only the test's datagrams move the counters: its files stay open, and each
// reading gives what the kernel counted since the one before.

#include "platform/udpstats/UdpStatistics.h"
#include "support/OwnNetns.h"
#include "support/UdpDatagrams.h"

#include <gtest/gtest.h>

namespace {

TEST(UdpReader, CountsDatagramsToAClosedPortOfEachFamily)
{
    // A failed ASSERT inside the lambda returns from the lambda only.
    runInOwnNetns([] {
        bringUpLoopback();
        UdpStatisticsReader reader;
        UdpStatistics before, after;
        ASSERT_TRUE(reader.read(before));
        // Equal masks mean that the IPv6 figures were found as well; without them the IPv6
        // differences below would say nothing.
        ASSERT_EQ(before.family[UdpIpv4].known, before.family[UdpIpv6].known) << "a kernel with IPv6";
        ASSERT_EQ(sendToClosedPort(UdpIpv4, 25), 25);
        ASSERT_EQ(sendToClosedPort(UdpIpv6, 7), 7);
        const auto noPorts = [&](UdpFamily f) {
            return after.family[f].value[UdpNoPorts] - before.family[f].value[UdpNoPorts];
        };
        // The read must stay first, since noPorts looks at what it put into after. Waiting for at
        // least 25 and 7 lets the loop end on too many as well, which the exact comparisons below
        // then report.
        ASSERT_TRUE(
            waitFor([&] { return reader.read(after) && noPorts(UdpIpv4) >= 25 && noPorts(UdpIpv6) >= 7; }));
        EXPECT_EQ(noPorts(UdpIpv4), 25u);
        EXPECT_EQ(noPorts(UdpIpv6), 7u);
        EXPECT_EQ(after.family[UdpIpv4].value[UdpOutDatagrams] -
                      before.family[UdpIpv4].value[UdpOutDatagrams],
                  25u);
        EXPECT_EQ(after.family[UdpIpv4].value[UdpInErrors], before.family[UdpIpv4].value[UdpInErrors])
            << "no port is no receive error";
    });
}

TEST(UdpReader, CountsWhatAFullReceiveBufferDropped)
{
    runInOwnNetns([] {
        bringUpLoopback();
        UdpStatisticsReader reader;
        UdpStatistics before, after;
        ASSERT_TRUE(reader.read(before));
        const SmallBufferSocket socket(UdpIpv4);
        // All 200 sends succeed although most datagrams may be lost: a UDP sender is not told that
        // the receiver's buffer is full.
        ASSERT_EQ(socket.sendToIt(200), 200);
        // Taken before the second reading, so that after already includes these drops.
        const std::uint64_t drops = socket.waitForDrops();
        ASSERT_GT(drops, 0u) << "a receive buffer of 2 KiB holds no 200 datagrams";
        ASSERT_TRUE(reader.read(after));
        const auto rose = [&](UdpCounter c) {
            return after.family[UdpIpv4].value[c] - before.family[UdpIpv4].value[c];
        };
        // The socket's own count of drops is the yardstick, as how many datagrams fit into the
        // buffer is up to the kernel.
        EXPECT_EQ(rose(UdpRcvbufErrors), drops);
        EXPECT_EQ(rose(UdpInErrors), drops) << "the kernel counts a buffer drop as a receive error too";
        EXPECT_EQ(rose(UdpInDatagrams), 0u) << "counted when read, and nothing was";
    });
}

} // namespace
