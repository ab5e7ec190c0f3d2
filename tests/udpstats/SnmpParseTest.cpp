// The UDP lines of /proc/net/snmp and /proc/net/snmp6 as kernels of several
// ages print them, and texts that must not give figures.

#include "platform/udpstats/linux/SnmpParse.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// The lines before and after the UDP ones, as a 6.x kernel prints them; the
// Tcp line's MaxConn is signed.
const std::string SnmpHead =
    "Ip: Forwarding DefaultTTL InReceives InHdrErrors InAddrErrors ForwDatagrams InUnknownProtos InDiscards "
    "InDelivers OutRequests OutDiscards OutNoRoutes ReasmTimeout ReasmReqds ReasmOKs ReasmFails FragOKs "
    "FragFails FragCreates OutTransmits\n"
    "Ip: 2 64 7725 0 0 0 0 0 7725 3340 0 0 0 0 0 0 0 0 0 3340\n"
    "IcmpMsg: InType3\n"
    "IcmpMsg: 1\n"
    "Tcp: RtoAlgorithm RtoMin RtoMax MaxConn ActiveOpens PassiveOpens AttemptFails EstabResets CurrEstab "
    "InSegs OutSegs RetransSegs InErrs OutRsts InCsumErrors\n"
    "Tcp: 1 200 120000 -1 16 2 1 0 0 7692 3310 0 0 3 0\n";

// Both table lines begin with "UdpLite: ", which shares its first three letters with "Udp: " but
// not the colon. That lets a case hold a complete, well-formed table that must still give no Udp
// figures.
std::string udpLite(const std::string &names, const std::string &zeros)
{
    return "UdpLite: " + names + "\nUdpLite: " + zeros + "\n";
}

// /proc/net/snmp with the given Udp lines.
std::string snmp(const std::string &names, const std::string &values)
{
    // The UdpLite table repeats the Udp names and values, and the text ends with a newline, so a
    // case built here is never cut short. Cut texts are put together from SnmpHead by hand.
    return SnmpHead + "Udp: " + names + "\nUdp: " + values + "\n" + udpLite(names, values);
}

// One line of /proc/net/snmp6 as the kernel prints it ("%-32s\t%lu\n").
std::string line6(const std::string &name, unsigned long value)
{
    // Room for a padded name (32), the tab, the 20 digits of the largest 64-bit number, the
    // newline and the closing zero: 55 bytes. A name longer than 32 characters is not cut by the
    // format and takes more.
    char text[80];
    std::snprintf(text, sizeof text, "%-32s\t%lu\n", name.c_str(), value);
    return text;
}

// The names come without their prefix, and the lines keep the order of the vector, so a case
// chooses the order and which counters are absent.
std::string snmp6(const std::vector<std::pair<std::string, unsigned long>> &udp6)
{
    std::string text = line6("Ip6InReceives", 1) + line6("Ip6OutRequests", 4) + line6("Icmp6InMsgs", 0);
    for (const auto &[name, value] : udp6)
        text += line6("Udp6" + name, value);
    // The same names again with value 0: a UdpLite6 line taken for a Udp6 one would show as a
    // repeated counter or a wrong zero.
    for (const auto &[name, value] : udp6)
        text += line6("UdpLite6" + name, 0);
    return text + line6("Ip6InOctets", 1200);
}

// A bit mask with one bit per counter, at the position of its enum value. These four are in the
// mask of every case that gives figures; the texts that lack NoPorts or OutDatagrams expect none.
constexpr std::uint32_t Four =
    1u << UdpInDatagrams | 1u << UdpNoPorts | 1u << UdpInErrors | 1u << UdpOutDatagrams;
// The three added here may be absent without spoiling the rest: the reordered cases lack
// RcvbufErrors and SndbufErrors and still give figures, with those bits clear.
constexpr std::uint32_t Seven = Four | 1u << UdpRcvbufErrors | 1u << UdpSndbufErrors | 1u << UdpInCsumErrors;

// The figures in the order of the kernel's columns: InDatagrams NoPorts
// InErrors OutDatagrams RcvbufErrors SndbufErrors InCsumErrors.
UdpFamilyCounters counters(std::array<std::uint64_t, UdpCounterCount> kernelOrder, std::uint32_t known)
{
    // Turns a column's position into the enum value that indexes the result, so the cases can list
    // figures in the kernel's order whatever the order of the enum.
    constexpr UdpCounter Order[] = {UdpInDatagrams,  UdpNoPorts,      UdpInErrors,    UdpOutDatagrams,
                                    UdpRcvbufErrors, UdpSndbufErrors, UdpInCsumErrors};
    UdpFamilyCounters out;
    out.known = known;
    // A figure whose bit is not in known is not copied and its slot keeps the default. The seventh
    // 0 of the 3.2 case is therefore only a placeholder.
    for (std::size_t i = 0; i < std::size(Order); ++i)
        if (known & (1u << Order[i]))
            out.value[Order[i]] = kernelOrder[i];
    return out;
}

// An expected value written as {} is an empty optional: the text must give no figures at all,
// rather than figures of zero.
struct Case {
    const char *what;
    std::string text;
    std::optional<UdpFamilyCounters> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.what;
}

class ParseUdp : public testing::TestWithParam<Case> {};

TEST_P(ParseUdp, GivesTheFiguresOrNone)
{
    // Comparing optionals catches both mistakes: figures from a text that should be refused, and a
    // refusal of one that should be read.
    EXPECT_EQ(snmp::parseUdp(GetParam().text), GetParam().expected);
}

// Nine names, so a matching values line needs nine numbers; the case with fewer values gives
// eight.
const std::string Names2016 =
    "InDatagrams NoPorts InErrors OutDatagrams RcvbufErrors SndbufErrors InCsumErrors IgnoredMulti MemErrors";

// In the reordered case 4 99 1 7 2 3 is matched by name: OutDatagrams 4, Future skipped,
// InDatagrams 1, InCsumErrors 7, NoPorts 2, InErrors 3. In the case cut in the last number all
// nine values are there, and only the missing newline tells that the 1 may be the start of a
// longer number.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseUdp,
    testing::Values(
        Case{"a 3.2 kernel: no InCsumErrors",
             snmp("InDatagrams NoPorts InErrors OutDatagrams RcvbufErrors SndbufErrors",
                  "54937 45 3 47212 2 1"),
             counters({54937, 45, 3, 47212, 2, 1, 0}, Four | 1u << UdpRcvbufErrors | 1u << UdpSndbufErrors)},
        Case{"a 3.10 kernel: InCsumErrors",
             snmp("InDatagrams NoPorts InErrors OutDatagrams RcvbufErrors SndbufErrors InCsumErrors",
                  "10 20 30 40 50 60 70"),
             counters({10, 20, 30, 40, 50, 60, 70}, Seven)},
        Case{"a 4.4 kernel: IgnoredMulti, no MemErrors",
             snmp("InDatagrams NoPorts InErrors OutDatagrams RcvbufErrors SndbufErrors InCsumErrors "
                  "IgnoredMulti",
                  "1 2 3 4 5 6 7 8"),
             counters({1, 2, 3, 4, 5, 6, 7}, Seven)},
        Case{"a 6.x kernel: IgnoredMulti and MemErrors", snmp(Names2016, "32 1 0 33 0 0 0 0 9"),
             counters({32, 1, 0, 33, 0, 0, 0}, Seven)},
        Case{"64-bit counters in full", snmp(Names2016, "18446744073709551615 0 0 4294967296 0 0 0 0 0"),
             counters({18446744073709551615u, 0, 0, 4294967296u, 0, 0, 0}, Seven)},
        Case{"reordered columns, an unknown one among them",
             snmp("OutDatagrams Future InDatagrams InCsumErrors NoPorts InErrors", "4 99 1 7 2 3"),
             counters({1, 2, 3, 4, 0, 0, 7}, Four | 1u << UdpInCsumErrors)},
        Case{"cut in the values line's last number",
             SnmpHead + "Udp: " + Names2016 + "\nUdp: 32 1 0 33 0 0 0 0 1",
             {}},
        Case{"cut after the names", SnmpHead + "Udp: " + Names2016 + "\n", {}},
        Case{"fewer values than names", snmp(Names2016, "32 1 0 33 0 0 0 0"), {}},
        Case{"a value that is no number", snmp(Names2016, "32 1 x 33 0 0 0 0 0"), {}},
        Case{"a negative value", snmp(Names2016, "32 -1 0 33 0 0 0 0 0"), {}},
        Case{"a value beyond 64 bits", snmp(Names2016, "32 18446744073709551616 0 33 0 0 0 0 0"), {}},
        Case{"a non-number in a column this program does not show",
             snmp(Names2016, "32 1 0 33 0 0 0 0 -"),
             {}},
        Case{"a required counter missing", snmp("InDatagrams InErrors OutDatagrams", "1 2 3"), {}},
        Case{"a counter twice", snmp("InDatagrams NoPorts InErrors OutDatagrams NoPorts", "1 2 3 4 5"), {}},
        Case{"no Udp lines, UdpLite only", SnmpHead + udpLite(Names2016, "1 2 3 4 5 6 7 8 9"), {}},
        Case{"values not right after the names",
             SnmpHead + "Udp: " + Names2016 + "\nIcmpMsg: 1\nUdp: 32 1 0 33 0 0 0 0 0\n",
             {}},
        Case{"an empty file", "", {}}));

// A suite of its own, because this format has one name and value per line and no header line to
// count the values against.
class ParseUdp6 : public testing::TestWithParam<Case> {};

TEST_P(ParseUdp6, GivesTheFiguresOrNone)
{
    EXPECT_EQ(snmp::parseUdp6(GetParam().text), GetParam().expected);
}

// The values are all different, so a figure stored under the wrong counter cannot pass unnoticed.
const std::vector<std::pair<std::string, unsigned long>> Udp6Of2016 = {
    {"InDatagrams", 5},  {"NoPorts", 6},      {"InErrors", 7},     {"OutDatagrams", 8}, {"RcvbufErrors", 2},
    {"SndbufErrors", 1}, {"InCsumErrors", 3}, {"IgnoredMulti", 4}, {"MemErrors", 9}};

// The text must have at least that many lines: past the last newline find gives npos, and adding 1
// wraps to 0. Six lines of snmp6(Udp6Of2016) are the three before the Udp6 ones, then InDatagrams,
// NoPorts and InErrors, which leaves OutDatagrams out.
std::string firstLines(const std::string &text, int lines)
{
    std::size_t end = 0;
    for (int i = 0; i < lines; ++i)
        end = text.find('\n', end) + 1;
    return text.substr(0, end);
}

// The real text of a 6.x kernel's namespace, from its first Udp6 line on.
const std::string Real6 = "Udp6InDatagrams                 \t12\n"
                          "Udp6NoPorts                     \t3\n"
                          "Udp6InErrors                    \t1\n"
                          "Udp6OutDatagrams                \t15\n"
                          "Udp6RcvbufErrors                \t1\n"
                          "Udp6SndbufErrors                \t0\n"
                          "Udp6InCsumErrors                \t0\n"
                          "Udp6IgnoredMulti                \t0\n"
                          "Udp6MemErrors                   \t0\n"
                          "UdpLite6InDatagrams             \t0\n";

// The cut at "\t15" plus 2 keeps the tab and the 1, which would read as a plausible OutDatagrams
// of 1 if the missing newline were overlooked. A repeated counter is refused even when both lines
// say 15.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseUdp6,
    testing::Values(Case{"a 6.x kernel, as printed", Real6, counters({12, 3, 1, 15, 1, 0, 0}, Seven)},
                    Case{"a 3.2 kernel: no InCsumErrors, IgnoredMulti or MemErrors",
                         snmp6({{"InDatagrams", 5},
                                {"NoPorts", 6},
                                {"InErrors", 7},
                                {"OutDatagrams", 8},
                                {"RcvbufErrors", 2},
                                {"SndbufErrors", 1}}),
                         counters({5, 6, 7, 8, 2, 1, 0},
                                  Four | 1u << UdpRcvbufErrors | 1u << UdpSndbufErrors)},
                    Case{"a 6.x kernel, reordered, with a counter of the future",
                         snmp6({{"MemErrors", 9},
                                {"Future", 10},
                                {"OutDatagrams", 8},
                                {"InCsumErrors", 3},
                                {"NoPorts", 6},
                                {"InErrors", 7},
                                {"InDatagrams", 5}}),
                         counters({5, 6, 7, 8, 0, 0, 3}, Four | 1u << UdpInCsumErrors)},
                    Case{"an unknown Udp6 line without a value", snmp6(Udp6Of2016) + "Udp6Future\n",
                         counters({5, 6, 7, 8, 2, 1, 3}, Seven)},
                    Case{"cut inside a Udp6 line", Real6.substr(0, Real6.find("\t15") + 2), {}},
                    Case{"cut before the last required line", firstLines(snmp6(Udp6Of2016), 6), {}},
                    Case{"a value that is no number", snmp6(Udp6Of2016) + "Udp6NoPorts\tmany\n", {}},
                    Case{"a known counter without a value", Real6 + "Udp6InErrors\n", {}},
                    Case{"a counter twice", Real6 + line6("Udp6OutDatagrams", 15), {}},
                    Case{"UdpLite6 only", line6("UdpLite6InDatagrams", 1) + line6("UdpLite6NoPorts", 1), {}},
                    Case{"an empty file", "", {}}));

} // namespace
