#pragma once
// Links and frames for tests inside a network namespace of their own (see
// OwnNetns.h): veth pairs on which the kernel sends nothing of its own, and
// Ethernet frames sent by the test, so that only those move the counters.

#include "platform/iphlpapi/IPHLPAPI.h"

#include <array>
#include <string>
#include <vector>

using Mac = std::array<unsigned char, 6>;

constexpr DWORD operUp = 6; // IF_OPER_UP

// The bytes of each frame sendFrames sends, as the kernel counts them.
constexpr int FrameBytes = 60;

bool haveIp();

const MIB_IFROW *rowOf(const TMIBIfArray &table, unsigned index);
TMIBIfArray readTable();

// Links created after this have no IPv6, so the kernel sends nothing of its
// own on them (no router or neighbour solicitations, no MLD reports).
void noIpv6OnNewLinks();

// A veth pair a - b, both ends up, neither with IPv6.
void addVethPair(const std::string &a, const std::string &b);

// Frames are dropped until the kernel has the link running; it says so with
// the operational state. False when the links did not come up within 5 s.
bool waitUntilUp(const std::vector<unsigned> &indexes);

Mac macOf(const std::string &name);

// Sends count unicast Ethernet frames of FrameBytes out of the link with index
// from, addressed to the MAC to, of a type no protocol of the kernel takes up;
// the number the kernel took.
int sendFrames(unsigned from, const Mac &fromMac, const Mac &to, int count);
