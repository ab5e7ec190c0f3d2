/*
 * Checks how a MIB_IFROW gets its description and its numbers from a link's name, alias, counters
 * and details. The parameterised test runs name and alias pairs through setIfDescription and reads
 * the text back by its stored length; the other test sends one set of counters and details through
 * fillIfRow and checks the fields. Both first fill the row with 0xAB, so a field that was not
 * written shows up instead of passing as 0.
 */
#include "platform/iphlpapi/linux/IfRow.h"
#include "support/NetlinkBytes.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Takes the length from dwDescrLen and looks for no NUL, since a text that fills all 256 bytes has
// none.
std::string descriptionOf(const MIB_IFROW &row)
{
    return std::string(reinterpret_cast<const char *>(row.bDescr), row.dwDescrLen);
}

// True when every byte of bDescr from dwDescrLen on is 0.
bool zeroAfterText(const MIB_IFROW &row)
{
    // With a text of 256 bytes the loop has nothing to look at and the answer is true.
    for (std::size_t i = row.dwDescrLen; i < MAXLEN_IFDESCR; ++i) {
        if (row.bDescr[i] != 0)
            return false;
    }
    return true;
}

struct DescriptionCase {
    const char *what;
    std::string name;
    std::string alias;
    std::string expected;
};

void PrintTo(const DescriptionCase &c, std::ostream *os)
{
    *os << c.what;
}

class IfDescription : public testing::TestWithParam<DescriptionCase> {};

// With the 6 bytes of "eth0 (" and the closing bracket, 6 + 249 + 1 = 256, just what bDescr holds.
const std::string x249(249, 'x');

// In the 3-byte case 248 x's fill offsets 6 to 253 and the character would need 254 to 256, so the
// whole character goes and the text is 254 bytes long.
const DescriptionCase descriptionCases[] = {
    {"name only", "eth0", "", "eth0"},
    {"name and alias", "eth0", "uplink to the lab", "eth0 (uplink to the lab)"},
    {"exactly 256 bytes, no NUL", "eth0", x249, "eth0 (" + x249 + ")"},
    {"one byte too long, cut in ASCII", "eth0", x249 + "y", "eth0 (" + x249 + "y"},
    // "eth0 (" is 6 bytes, so the alias starts at offset 6; the field ends
    // before offset 256.
    {"2-byte character at offsets 255 and 256", "eth0", x249 + "\u00e9", "eth0 (" + x249},
    {"3-byte character at offsets 254 to 256", "eth0", x249.substr(1) + "\u20ac", "eth0 (" + x249.substr(1)},
    {"4-byte character ending at offset 255", "eth0", x249.substr(3) + "\U0001F600",
     "eth0 (" + x249.substr(3) + "\U0001F600"},
    {"4-byte character at offsets 253 to 256", "eth0", x249.substr(2) + "\U0001F600",
     "eth0 (" + x249.substr(2)},
};

} // namespace

TEST_P(IfDescription, IsNameThenAliasCutAtACharacter)
{
    const DescriptionCase &c = GetParam();
    MIB_IFROW row;
    std::memset(&row, 0xAB, sizeof row);
    setIfDescription(row, c.name, c.alias);
    EXPECT_EQ(descriptionOf(row), c.expected) << c.what;
    EXPECT_EQ(row.dwDescrLen, c.expected.size()) << c.what;
    EXPECT_TRUE(zeroAfterText(row)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, IfDescription, testing::ValuesIn(descriptionCases), TestName());

TEST(IfRow, TakesLow32BitsOfTheLinkStatistics)
{
    rtnl::LinkCounters counters;
    counters.index = 12;
    counters.hasStats64 = true;
    counters.rxPackets = 0x3'0000'0010;
    counters.multicast = 0x1'0000'0014; // more than the low bits of rxPackets
    counters.txPackets = 0x5'0000'0009;
    counters.rxBytes = 0x7'0000'0100;
    counters.txBytes = 200;
    counters.rxErrors = 1;
    counters.txErrors = 2;
    counters.rxDropped = 3;
    counters.txDropped = 4;
    rtnl::LinkInfo info;
    info.index = 12;
    info.type = 1;
    info.mtu = 1500;
    info.flags = 0x1003;
    info.operState = 6;
    info.addrLen = 6;
    info.addr = {2, 0, 0, 0, 0, 9, 0, 0};
    info.name = "veth0";

    MIB_IFROW row;
    std::memset(&row, 0xAB, sizeof row);
    fillIfRow(row, counters, info);

    EXPECT_EQ(row.dwIndex, 12u);
    // The full difference is 0x1'FFFF'FFFC, of which the row keeps the low half; 0x10 − 0x14 in 32
    // bits gives the same.
    EXPECT_EQ(row.dwInUcastPkts, 0xFFFF'FFFCu); // (rx − multicast) mod 2^32
    EXPECT_EQ(row.dwOutUcastPkts, 9u);
    EXPECT_EQ(row.dwInNUcastPkts, 0x14u);
    EXPECT_EQ(row.dwOutNUcastPkts, 0u);
    EXPECT_EQ(row.dwInOctets, 0x100u);
    EXPECT_EQ(row.dwOutOctets, 200u);
    EXPECT_EQ(row.dwInErrors, 1u);
    EXPECT_EQ(row.dwOutErrors, 2u);
    EXPECT_EQ(row.dwInDiscards, 3u);
    EXPECT_EQ(row.dwOutDiscards, 4u);
    EXPECT_EQ(row.dwType, 1u);
    EXPECT_EQ(row.dwMtu, 1500u);
    EXPECT_EQ(row.dwFlags, 0x1003u);
    EXPECT_EQ(row.dwOperStatus, 6u);
    ASSERT_EQ(row.dwPhysAddrLen, 6u);
    EXPECT_EQ(row.bPhysAddr[5], 9);
    EXPECT_EQ(row.bPhysAddr[6], 0);
    EXPECT_EQ(descriptionOf(row), "veth0");
    for (BYTE b : row.bReserved)
        ASSERT_EQ(b, 0);
}
