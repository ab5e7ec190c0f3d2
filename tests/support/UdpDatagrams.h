#pragma once
// Datagrams on loopback inside a test's own network namespace (OwnNetns.h),
// where nothing else sends any: to a port where no socket listens, and to a
// socket whose receive buffer is as small as the kernel allows and that is
// never read.

#include "platform/udpstats/UdpStatistics.h"

#include <cstdint>
#include <functional>

// Brings the namespace's loopback up, and keeps the test on one CPU, so that
// the kernel takes its datagrams in the order they were sent.
void bringUpLoopback();

// Sends count datagrams to 127.0.0.1 or ::1 on a port no socket has; the
// number the kernel took.
int sendToClosedPort(UdpFamily family, int count);

// Polls until the condition holds, at most 5 s.
bool waitFor(const std::function<bool()> &condition);

class SmallBufferSocket {
public:
    explicit SmallBufferSocket(UdpFamily family);
    ~SmallBufferSocket();
    SmallBufferSocket(const SmallBufferSocket &) = delete;
    SmallBufferSocket &operator=(const SmallBufferSocket &) = delete;

    // Sends count datagrams of 100 bytes to the socket; the number sent.
    int sendToIt(int count) const;
    // What the kernel counts as dropped on this socket (the "drops" of
    // /proc/net/udp or udp6), once every datagram sent to it was taken: a
    // datagram sent after them to another socket has been queued there.
    std::uint64_t waitForDrops() const;

private:
    UdpFamily m_family;
    int m_fd = -1;
    int m_port = 0;
};
