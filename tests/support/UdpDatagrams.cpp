/*
 * Sends datagrams over loopback and finds out what the kernel did with them, so that a test can
 * set its UDP counters against known numbers. Each datagram leaves through sendTo, which addresses
 * a closed port, a socket that is never read, or the marker's own socket. bringUpLoopback has to
 * run before the rest, as a new namespace starts with its loopback down. SmallBufferSocket keeps
 * the port the kernel gave it, and waitForDrops uses that port to find the socket's line in /proc
 * once the marker has arrived.
 */
#include "support/UdpDatagrams.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <fstream>
#include <net/if.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// The discard port: nothing listens on it in a new namespace.
constexpr int ClosedPort = 9;

// With port 0, bind lets the kernel pick a free port, which getsockname then tells.
sockaddr_storage loopback(UdpFamily family, int port)
{
    sockaddr_storage address{};
    if (family == UdpIpv4) {
        auto *a = reinterpret_cast<sockaddr_in *>(&address);
        a->sin_family = AF_INET;
        a->sin_port = htons(static_cast<std::uint16_t>(port));
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    } else {
        auto *a = reinterpret_cast<sockaddr_in6 *>(&address);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(static_cast<std::uint16_t>(port));
        a->sin6_addr = in6addr_loopback;
    }
    return address;
}

socklen_t lengthOf(UdpFamily family)
{
    return family == UdpIpv4 ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
}

int udpSocket(UdpFamily family)
{
    return ::socket(family == UdpIpv4 ? AF_INET : AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
}

int sendTo(UdpFamily family, int port, int count)
{
    // The socket stays unconnected, so the port-unreachable answer to one datagram does not make
    // the next sendto fail. A datagram the receiver drops for want of buffer space still counts as
    // sent.
    const int fd = udpSocket(family);
    if (fd < 0)
        return 0;
    const sockaddr_storage to = loopback(family, port);
    const char payload[100] = {};
    int sent = 0;
    for (int i = 0; i < count; ++i)
        sent += ::sendto(fd, payload, sizeof payload, 0, reinterpret_cast<const sockaddr *>(&to),
                         lengthOf(family)) == static_cast<ssize_t>(sizeof payload);
    ::close(fd);
    return sent;
}

// The "drops" column of the socket bound to `port` in /proc/net/udp(6).
std::optional<std::uint64_t> dropsOf(UdpFamily family, int port)
{
    std::ifstream file(family == UdpIpv4 ? "/proc/net/udp" : "/proc/net/udp6");
    std::string line;
    std::getline(file, line); // the heading
    char portHex[8];
    // The local field is the address and port in hexadecimal, so port 5353 is looked for as :14E9,
    // in capitals and padded to four digits.
    std::snprintf(portHex, sizeof portHex, ":%04X", port);
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string slot, local, field;
        fields >> slot >> local;
        if (!local.ends_with(portHex))
            continue;
        std::string last;
        // The column wanted is the last one, so the loop keeps whatever field it read last.
        while (fields >> field)
            last = field;
        return std::stoull(last);
    }
    return std::nullopt;
}

// Sends one datagram to a socket of its own and waits until the kernel has
// queued it, without reading it (a read would count it as received).
bool sendMarker(UdpFamily family)
{
    const int fd = udpSocket(family);
    sockaddr_storage address = loopback(family, 0);
    socklen_t length = lengthOf(family);
    bool queued = false;
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), length) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0) {
        const int port = ntohs(family == UdpIpv4 ? reinterpret_cast<sockaddr_in *>(&address)->sin_port
                                                 : reinterpret_cast<sockaddr_in6 *>(&address)->sin6_port);
        pollfd p{fd, POLLIN, 0};
        queued = sendTo(family, port, 1) == 1 && ::poll(&p, 1, 5000) == 1;
    }
    ::close(fd);
    return queued;
}

} // namespace

void bringUpLoopback()
{
    // Allows only the CPU the thread is running on now; threads started later inherit this.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    EXPECT_EQ(sched_setaffinity(0, sizeof one, &one), 0) << std::strerror(errno);
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strcpy(request.ifr_name, "lo");
    request.ifr_flags = IFF_UP;
    EXPECT_EQ(::ioctl(fd, SIOCSIFFLAGS, &request), 0) << "lo up: " << std::strerror(errno);
    ::close(fd);
}

int sendToClosedPort(UdpFamily family, int count)
{
    return sendTo(family, ClosedPort, count);
}

bool waitFor(const std::function<bool()> &condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is tested before the deadline, so it is tried at least once and a slow but
    // true one still succeeds.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

SmallBufferSocket::SmallBufferSocket(UdpFamily family) : m_family(family), m_fd(udpSocket(family))
{
    const int smallest = 0; // the kernel raises it to its minimum
    // Set before bind, so that no datagram can arrive while the buffer still has its default size.
    EXPECT_EQ(::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &smallest, sizeof smallest), 0);
    sockaddr_storage address = loopback(family, 0);
    EXPECT_EQ(::bind(m_fd, reinterpret_cast<const sockaddr *>(&address), lengthOf(family)), 0)
        << std::strerror(errno);
    socklen_t length = sizeof address;
    ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length);
    m_port = ntohs(family == UdpIpv4 ? reinterpret_cast<sockaddr_in *>(&address)->sin_port
                                     : reinterpret_cast<sockaddr_in6 *>(&address)->sin6_port);
}

SmallBufferSocket::~SmallBufferSocket()
{
    ::close(m_fd);
}

int SmallBufferSocket::sendToIt(int count) const
{
    return sendTo(m_family, m_port, count);
}

std::uint64_t SmallBufferSocket::waitForDrops() const
{
    // The marker must come first: drops read earlier could miss datagrams still on their way. A
    // socket without a line in /proc counts as 0 drops.
    EXPECT_TRUE(sendMarker(m_family)) << "a datagram sent after them was not queued";
    return dropsOf(m_family, m_port).value_or(0);
}
