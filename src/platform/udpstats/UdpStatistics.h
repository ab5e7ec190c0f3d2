#pragma once
// The host's UDP statistics, what its UDP layer counted since the system
// started, for IPv4 and IPv6 apart: datagrams taken and sent, and the ways
// datagrams were lost. Read from the system as a whole, not per interface.
//
// Linux keeps them in /proc/net/snmp ("Udp:") and /proc/net/snmp6 ("Udp6…"),
// both of the reader's network namespace; Windows gives GetUdpStatisticsEx
// for AF_INET and AF_INET6, which keeps no buffer or checksum counters. A
// build for another system reads nothing (other/). CMake picks the source.

#include <array>
#include <cstdint>
#include <memory>

enum UdpCounter : int {
    UdpInDatagrams,  // datagrams delivered to a socket
    UdpOutDatagrams, // datagrams sent
    // The losses, from here to the end.
    UdpNoPorts,      // received for a port where no socket listened
    UdpInErrors,     // not delivered for any other reason (Linux counts buffer and checksum errors here too)
    UdpRcvbufErrors, // dropped because the socket's receive buffer was full
    UdpSndbufErrors, // sends refused because a send buffer was full
    UdpInCsumErrors, // received with a bad checksum
    UdpCounterCount,
    UdpFirstLoss = UdpNoPorts
};

// One address family's counters.
struct UdpFamilyCounters {
    using Counts = std::array<std::uint64_t, UdpCounterCount>;
    Counts value{};
    // A bit (1u << counter) for each counter the system keeps; 0 when the
    // family is not there at all (a host without IPv6).
    std::uint32_t known = 0;

    bool keeps(UdpCounter c) const { return known & (1u << c); }
    bool operator==(const UdpFamilyCounters &) const = default;
};

enum UdpFamily : int { UdpIpv4, UdpIpv6, UdpFamilyCount };

struct UdpStatistics {
    std::array<UdpFamilyCounters, UdpFamilyCount> family{};
    // The counters' width: a counter wraps at 2^counterBits.
    int counterBits = 64;

    bool operator==(const UdpStatistics &) const = default;
};

// Reads the statistics, keeping what it needs for that (on Linux the two
// files) open from one reading to the next.
class UdpStatisticsReader {
public:
    UdpStatisticsReader();
    ~UdpStatisticsReader();
    UdpStatisticsReader(const UdpStatisticsReader &) = delete;
    UdpStatisticsReader &operator=(const UdpStatisticsReader &) = delete;

    // One reading into `out`; false, with `out` unchanged, when the system
    // gave no statistics or gave what cannot be trusted (on Linux a missing
    // or malformed line).
    bool read(UdpStatistics &out);

private:
    struct Source;
    std::unique_ptr<Source> m_source;
};
