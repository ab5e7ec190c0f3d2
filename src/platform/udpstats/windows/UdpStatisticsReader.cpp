// The UDP statistics on Windows: GetUdpStatisticsEx for each family. Its
// counters are 32 bits wide, and it keeps none of buffers or checksums.

#include "platform/udpstats/UdpStatistics.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <iphlpapi.h>

struct UdpStatisticsReader::Source {};

UdpStatisticsReader::UdpStatisticsReader() = default;
UdpStatisticsReader::~UdpStatisticsReader() = default;

namespace {

constexpr std::uint32_t Kept =
    1u << UdpInDatagrams | 1u << UdpNoPorts | 1u << UdpInErrors | 1u << UdpOutDatagrams;

// One family's counters; false when the call failed. A system without an
// IPv6 stack gives that family without counters (known 0).
bool readFamily(ULONG family, UdpFamilyCounters &out)
{
    MIB_UDPSTATS stats{};
    const DWORD result = GetUdpStatisticsEx(&stats, family);
    if (result == ERROR_NOT_SUPPORTED && family == AF_INET6) {
        out = UdpFamilyCounters{};
        return true;
    }
    if (result != NO_ERROR)
        return false;
    out.value[UdpInDatagrams] = stats.dwInDatagrams;
    out.value[UdpNoPorts] = stats.dwNoPorts;
    out.value[UdpInErrors] = stats.dwInErrors;
    out.value[UdpOutDatagrams] = stats.dwOutDatagrams;
    out.known = Kept;
    return true;
}

} // namespace

bool UdpStatisticsReader::read(UdpStatistics &out)
{
    UdpStatistics read;
    if (!readFamily(AF_INET, read.family[UdpIpv4]) || !readFamily(AF_INET6, read.family[UdpIpv6]))
        return false;
    read.counterBits = 32;
    out = read;
    return true;
}
