// The system's UDP statistics (Wine's when run under Wine): the shape the
// Windows reading gives, and the Time column's figures made of it.

#include "platform/udpstats/UdpStatistics.h"
#include "table/UdpFigures.h"

#include <gtest/gtest.h>

namespace {

// The first test compares each family's known mask with these bits, one per counter index, and
// checks that counters outside them stay zero. The second takes a real reading as the baseline,
// raises one counter by hand and checks the tip's lines, so the machine's own traffic does not
// matter.
constexpr std::uint32_t FourKept =
    1u << UdpInDatagrams | 1u << UdpNoPorts | 1u << UdpInErrors | 1u << UdpOutDatagrams;

TEST(SystemUdpStatistics, FourCountersOfEachFamily32BitsWide)
{
    UdpStatisticsReader reader;
    UdpStatistics first, second;
    ASSERT_TRUE(reader.read(first));
    ASSERT_TRUE(reader.read(second));
    EXPECT_EQ(first.counterBits, 32);
    EXPECT_EQ(first.family[UdpIpv4].known, FourKept);
    EXPECT_TRUE(first.family[UdpIpv6].known == FourKept || first.family[UdpIpv6].known == 0)
        << "IPv6 as IPv4, or no IPv6 stack";
    for (int f = 0; f < UdpFamilyCount; ++f)
        for (int c = 0; c < UdpCounterCount; ++c) {
            EXPECT_LE(first.family[f].value[c], 0xFFFFFFFFu);
            // Tests FourKept, not the family's own mask, so this also runs for a family with
            // nothing known.
            if (!(FourKept & (1u << c))) {
                EXPECT_EQ(first.family[f].value[c], 0u) << "a counter Windows does not keep";
            }
        }
}

TEST(SystemUdpStatistics, TheTipSaysWhatIsNotCounted)
{
    UdpStatisticsReader reader;
    UdpTotals udp;
    ASSERT_TRUE(reader.read(udp.nextReading()));
    // Copied by value, since nextReading() returns a reference that is written again below.
    const UdpStatistics reading = udp.nextReading();
    udp.setBaseline(true);
    udp.nextReading() = reading;
    udp.nextReading().family[UdpIpv4].value[UdpNoPorts] += 2; // a rise, so that the losses show
    udp.add(true, 1, 1000);
    TrafficTable table;
    table.setRowCount(2);
    table.setTime(1, 3600);
    const UdpFigureLines f = udpFigures(udp, table);
    ASSERT_EQ(f.lines.size(), 6u);
    // Only the rise shows: from 500 to 502 the line still says 2.
    EXPECT_TRUE(f.lines[3].starts_with("No port: 2")) << f.lines[3];
    EXPECT_EQ(f.lines[4], "Receive buffer full: not counted; send buffer full: not counted");
    EXPECT_TRUE(f.lines[5].starts_with("Receive errors: 0")) << f.lines[5];
}

} // namespace
