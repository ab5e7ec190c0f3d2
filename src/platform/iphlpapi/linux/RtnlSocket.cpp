#include "platform/iphlpapi/linux/RtnlSocket.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Larger than the 32 KiB that the kernel puts into one datagram of a dump;
// grown when a single message is larger still.
constexpr std::size_t initialBufferSize = 64 * 1024;
constexpr std::size_t maxBufferSize = 16 * 1024 * 1024;

// The kernel answers a dump request at once; a reply that takes this long
// will not come.
constexpr timeval replyTimeout{1, 0};

int openRouteSocket(int extraFlags)
{
    return ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | extraFlags, NETLINK_ROUTE);
}

sockaddr_nl kernelAddress()
{
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    return address;
}

} // namespace

FileDescriptor &FileDescriptor::operator=(FileDescriptor &&other) noexcept
{
    if (this != &other)
        reset(other.release());
    return *this;
}

void FileDescriptor::reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

int FileDescriptor::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

bool RtnlRequestSocket::open()
{
    FileDescriptor fd(openRouteSocket(0));
    if (!fd.isOpen())
        return false;
    // Port id 0 lets the kernel pick one; getsockname tells which, and every
    // reply must carry it.
    sockaddr_nl local = kernelAddress();
    socklen_t localLen = sizeof local;
    if (::bind(fd.get(), reinterpret_cast<sockaddr *>(&local), sizeof local) != 0 ||
        ::getsockname(fd.get(), reinterpret_cast<sockaddr *>(&local), &localLen) != 0 ||
        localLen != sizeof local ||
        ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &replyTimeout, sizeof replyTimeout) != 0)
        return false;
    m_fd = std::move(fd);
    m_portId = local.nl_pid;
    if (m_buffer.size() < initialBufferSize)
        m_buffer.resize(initialBufferSize);
    return true;
}

bool RtnlRequestSocket::send(std::uint16_t messageType, std::span<const std::byte> body)
{
    std::byte request[NLMSG_SPACE(64)] = {};
    if (NLMSG_LENGTH(body.size()) > sizeof request)
        return false;
    nlmsghdr header{};
    header.nlmsg_len = NLMSG_LENGTH(body.size());
    header.nlmsg_type = messageType;
    header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    header.nlmsg_seq = ++m_seq;
    std::memcpy(request, &header, sizeof header);
    std::memcpy(request + NLMSG_HDRLEN, body.data(), body.size());

    sockaddr_nl kernel = kernelAddress();
    ssize_t sent;
    do {
        sent = ::sendto(m_fd.get(), request, header.nlmsg_len, 0, reinterpret_cast<sockaddr *>(&kernel),
                        sizeof kernel);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(header.nlmsg_len);
}

long RtnlRequestSocket::receive()
{
    for (;;) {
        sockaddr_nl from{};
        iovec iov{m_buffer.data(), m_buffer.size()};
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &iov;
        message.msg_iovlen = 1;
        // With MSG_TRUNC the result is the datagram's whole length, also
        // when it did not fit.
        const ssize_t n = ::recvmsg(m_fd.get(), &message, MSG_TRUNC);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        if ((message.msg_flags & MSG_TRUNC) || static_cast<std::size_t>(n) > m_buffer.size()) {
            // This dump is lost; the next one gets room for such a message.
            const std::size_t wanted = std::max(m_buffer.size() * 2, static_cast<std::size_t>(n));
            m_buffer.resize(std::min(wanted, maxBufferSize));
            return -1;
        }
        // Only the kernel may answer.
        if (message.msg_namelen != sizeof from || from.nl_pid != 0)
            return -1;
        return static_cast<long>(n);
    }
}

bool RtnlRequestSocket::dump(std::uint16_t messageType, std::span<const std::byte> body,
                             const PartParser &parsePart)
{
    if (!m_fd.isOpen() && !open())
        return false;
    if (send(messageType, body)) {
        const rtnl::Expect expect{m_seq, m_portId};
        for (;;) {
            const long n = receive();
            if (n < 0)
                break;
            const auto status = parsePart(std::span(m_buffer.data(), static_cast<std::size_t>(n)), expect);
            if (status == rtnl::PartStatus::Done)
                return true;
            if (status == rtnl::PartStatus::Failed)
                break;
        }
    }
    m_fd.reset();
    return false;
}

bool RtnlLinkListener::open()
{
    FileDescriptor fd(openRouteSocket(SOCK_NONBLOCK));
    if (!fd.isOpen())
        return false;
    sockaddr_nl local = kernelAddress();
    const int group = RTNLGRP_LINK;
    if (::bind(fd.get(), reinterpret_cast<sockaddr *>(&local), sizeof local) != 0 ||
        ::setsockopt(fd.get(), SOL_NETLINK, NETLINK_ADD_MEMBERSHIP, &group, sizeof group) != 0)
        return false;
    m_fd = std::move(fd);
    return true;
}

bool RtnlLinkListener::drainChanged()
{
    if (!m_fd.isOpen()) {
        // Whatever happened before the listener was there is unknown.
        open();
        return true;
    }
    bool changed = false;
    for (;;) {
        // The content does not matter, only that something came; MSG_TRUNC
        // discards the rest of a larger message.
        std::byte scratch[64];
        const ssize_t n = ::recv(m_fd.get(), scratch, sizeof scratch, MSG_DONTWAIT | MSG_TRUNC);
        if (n >= 0) {
            changed = true;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return changed;
        if (errno == ENOBUFS) {
            // The queue overran: announcements were lost.
            changed = true;
            continue;
        }
        m_fd.reset();
        return true;
    }
}
