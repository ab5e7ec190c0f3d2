/*
 * Sets up veth pairs with the ip command and sends hand-made Ethernet frames through a packet
 * socket, while the links' state is read with ReadInterfaceTable. Turn IPv6 off and create the
 * pair first, then wait until both ends are up before sending, with macOf supplying the two
 * addresses for sendFrames.
 */
#include "support/VethFrames.h"

#include "sampling/InterfaceReader.h"
#include "support/OwnNetns.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

bool haveIp()
{
    return std::system("command -v ip >/dev/null 2>&1") == 0;
}

// The pointer leads into the caller's table, so it is valid only while that table lives unchanged;
// null means no row has the index.
const MIB_IFROW *rowOf(const TMIBIfArray &table, unsigned index)
{
    const auto it =
        std::find_if(table.begin(), table.end(), [&](const auto &row) { return row.dwIndex == index; });
    return it == table.end() ? nullptr : &*it;
}

TMIBIfArray readTable()
{
    TMIBIfArray table;
    ReadInterfaceTable(table);
    return table;
}

void noIpv6OnNewLinks()
{
    writeFile("/proc/sys/net/ipv6/conf/default/disable_ipv6", "1");
}

void addVethPair(const std::string &a, const std::string &b)
{
    shell("ip link add name " + a + " type veth peer name " + b);
    // IPv6 goes off before the links come up, since an interface that comes up with it sends
    // packets of its own.
    writeFile("/proc/sys/net/ipv6/conf/" + a + "/disable_ipv6", "1");
    writeFile("/proc/sys/net/ipv6/conf/" + b + "/disable_ipv6", "1");
    shell("ip link set " + a + " up && ip link set " + b + " up");
}

bool waitUntilUp(const std::vector<unsigned> &indexes)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        const TMIBIfArray table = readTable();
        // An index without a row counts as not up, and an empty list is up at once.
        const bool allUp = std::all_of(indexes.begin(), indexes.end(), [&](unsigned index) {
            const MIB_IFROW *row = rowOf(table, index);
            return row && row->dwOperStatus == operUp;
        });
        if (allUp)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

Mac macOf(const std::string &name)
{
    // Stays all zero when the socket or the ioctl fails.
    Mac mac{};
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, name.c_str(), IFNAMSIZ - 1);
    if (fd >= 0 && ::ioctl(fd, SIOCGIFHWADDR, &request) == 0)
        std::memcpy(mac.data(), request.ifr_hwaddr.sa_data, mac.size());
    if (fd >= 0)
        ::close(fd);
    return mac;
}

int sendFrames(unsigned from, const Mac &fromMac, const Mac &to, int count)
{
    const int fd = ::socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    constexpr unsigned short etherType = 0x88B5; // local experimental
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_ifindex = static_cast<int>(from);
    address.sll_protocol = htons(etherType);
    address.sll_halen = ETH_ALEN;
    std::memcpy(address.sll_addr, to.data(), ETH_ALEN);
    // 14 bytes of header and 46 zero bytes of payload, the least Ethernet allows without its
    // checksum.
    unsigned char frame[FrameBytes] = {};
    std::memcpy(frame, to.data(), ETH_ALEN);
    std::memcpy(frame + ETH_ALEN, fromMac.data(), ETH_ALEN);
    // The type goes in network byte order: 0x88, then 0xB5.
    frame[12] = etherType >> 8;
    frame[13] = etherType & 0xff;
    int sent = 0;
    for (int i = 0; i < count; ++i) {
        if (::sendto(fd, frame, sizeof frame, 0, reinterpret_cast<sockaddr *>(&address), sizeof address) ==
            static_cast<ssize_t>(sizeof frame))
            ++sent;
    }
    ::close(fd);
    return sent;
}
