#pragma once
// The interface table on Linux, behind GetIfTable. Every call takes the
// counters from an RTM_GETSTATS dump of only the 64-bit link statistics,
// which is cheap. Names, aliases and the other link details come from an
// RTM_GETLINK dump, which costs far more; it is kept, and dumped again when
// the set of interfaces differs from the kept one or the kernel has
// announced a link change since.
//
// The kernel announces every change of a link except one: an alias set on a
// link that is down. So while any link is down, the kept details are also
// dumped again once they are older than quietChangeAge.
//
// A caller asks for the size first and then for the rows. The rows call that
// follows a size call within sizeAnswerAge is answered from the counters the
// size call dumped, so the two calls cost one stats dump and agree on the
// set of links; a later call dumps again.

#include "platform/iphlpapi/IPHLPAPI.h"
#include "platform/iphlpapi/linux/RtnlParse.h"
#include "platform/iphlpapi/linux/RtnlSocket.h"

#include <chrono>
#include <vector>

class IfTableSource {
public:
    using Clock = std::chrono::steady_clock;

    explicit IfTableSource(Clock::duration quietChangeAge = std::chrono::seconds(10),
                           Clock::duration sizeAnswerAge = std::chrono::milliseconds(10))
        : m_quietChangeAge(quietChangeAge), m_sizeAnswerAge(sizeAnswerAge)
    {
    }

    // GetIfTable's protocol: with no buffer or one smaller than *size, sets
    // *size to the size needed and returns ERROR_INSUFFICIENT_BUFFER.
    DWORD getIfTable(MIB_IFTABLE *table, DWORD *size);

private:
    bool readCounters();
    bool refreshLinksIfNeeded();
    bool readLinks();
    bool linksMatchCounters() const;

    Clock::duration m_quietChangeAge;
    Clock::duration m_sizeAnswerAge;
    RtnlRequestSocket m_request;
    RtnlLinkListener m_listener;
    std::vector<rtnl::LinkCounters> m_counters; // this call's, by index
    std::vector<rtnl::LinkCounters> m_before;   // the call's before it, while it reads
    std::vector<rtnl::LinkInfo> m_links;        // kept, by index
    bool m_linksValid = false;
    bool m_anyLinkDown = false;
    Clock::time_point m_linksRead;
    bool m_countersAnsweredSize = false; // m_counters were dumped for a size call
    Clock::time_point m_countersRead;
};
