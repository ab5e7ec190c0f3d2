#pragma once
// The two rtnetlink sockets the interface table keeps open: one that asks for
// dumps, and one that listens, without blocking, for the kernel's
// announcements of link changes.

#include "platform/iphlpapi/linux/RtnlParse.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// Owns one file descriptor and closes it.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    FileDescriptor(FileDescriptor &&other) noexcept : m_fd(other.release()) {}
    FileDescriptor &operator=(FileDescriptor &&other) noexcept;
    ~FileDescriptor() { reset(); }

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    void reset(int fd = -1);
    int release();

private:
    int m_fd = -1;
};

// Sends dump requests and reads their replies, part by part. After any
// failure the socket is closed, so that no rest of a broken dump can be taken
// for the answer to the next request; the next dump opens a new one.
class RtnlRequestSocket {
public:
    using PartParser = std::function<rtnl::PartStatus(std::span<const std::byte>, rtnl::Expect)>;

    // Asks for a dump of messageType with the given request body and feeds
    // every datagram of the reply to parsePart until it says Done (true) or
    // Failed (false). Socket errors, timeouts and truncated datagrams fail.
    bool dump(std::uint16_t messageType, std::span<const std::byte> body, const PartParser &parsePart);

private:
    bool open();
    bool send(std::uint16_t messageType, std::span<const std::byte> body);
    // Receives one datagram from the kernel into m_buffer; its size, or -1.
    long receive();

    FileDescriptor m_fd;
    std::uint32_t m_portId = 0;
    std::uint32_t m_seq = 0;
    std::vector<std::byte> m_buffer;
};

// Member of the kernel's RTNLGRP_LINK group: every link that appears, goes,
// or changes its name, alias or state is announced there.
class RtnlLinkListener {
public:
    // Reads every pending announcement without blocking. True when there was
    // any, when some were lost to an overrun of the queue, or when the
    // listener cannot listen (then nothing can be ruled out).
    bool drainChanged();

private:
    bool open();

    FileDescriptor m_fd;
};
