// The UDP statistics on Linux: /proc/net/snmp and /proc/net/snmp6, each
// opened once and read again from its start at every reading, one read a
// file.

#include "platform/iphlpapi/linux/RtnlSocket.h"
#include "platform/udpstats/UdpStatistics.h"
#include "platform/udpstats/linux/SnmpParse.h"

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// Both files fit in a page today; a text that fills the buffer may have
// been cut, and is read again into a larger one.
constexpr std::size_t InitialBufferSize = 16 * 1024;
constexpr std::size_t MaxBufferSize = 1024 * 1024;

} // namespace

struct UdpStatisticsReader::Source {
    FileDescriptor snmp, snmp6;
    bool noIpv6 = false; // the kernel has no IPv6 (booted without it): no snmp6 to read
    std::vector<char> buffer = std::vector<char>(InitialBufferSize);

    bool open()
    {
        if (!snmp.isOpen())
            snmp.reset(::open("/proc/net/snmp", O_RDONLY | O_CLOEXEC));
        if (!snmp6.isOpen() && !noIpv6) {
            snmp6.reset(::open("/proc/net/snmp6", O_RDONLY | O_CLOEXEC));
            noIpv6 = !snmp6.isOpen() && errno == ENOENT;
        }
        return snmp.isOpen() && (snmp6.isOpen() || noIpv6);
    }

    // The whole file from its start; empty when it cannot be read.
    std::string_view readWhole(const FileDescriptor &file)
    {
        for (;;) {
            const ssize_t n = ::pread(file.get(), buffer.data(), buffer.size(), 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return {};
            if (static_cast<std::size_t>(n) < buffer.size())
                return std::string_view(buffer.data(), static_cast<std::size_t>(n));
            if (buffer.size() >= MaxBufferSize)
                return {};
            buffer.resize(buffer.size() * 2);
        }
    }
};

UdpStatisticsReader::UdpStatisticsReader() : m_source(std::make_unique<Source>())
{
    m_source->open();
}

UdpStatisticsReader::~UdpStatisticsReader() = default;

bool UdpStatisticsReader::read(UdpStatistics &out)
{
    Source &s = *m_source;
    if (!s.open())
        return false;
    const auto ipv4 = snmp::parseUdp(s.readWhole(s.snmp));
    if (!ipv4)
        return false;
    UdpFamilyCounters ipv6;
    if (!s.noIpv6) {
        const auto parsed = snmp::parseUdp6(s.readWhole(s.snmp6));
        if (!parsed)
            return false;
        ipv6 = *parsed;
    }
    out.family = {*ipv4, ipv6};
    out.counterBits = 64;
    return true;
}
