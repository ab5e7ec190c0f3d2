#include "platform/iphlpapi/linux/IfRow.h"

#include <algorithm>
#include <cstring>

namespace {

DWORD low32(std::uint64_t value)
{
    return static_cast<DWORD>(value);
}

bool isUtf8Continuation(BYTE byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

void setIfDescription(MIB_IFROW &row, std::string_view name, std::string_view alias)
{
    BYTE text[MAXLEN_IFDESCR + 1];
    std::size_t len = 0;
    // Copies as much of part as fits, plus one byte more if there is one, so
    // the cut below can see whether a character goes on past the field.
    const auto append = [&](std::string_view part) {
        const std::size_t n = std::min(part.size(), sizeof text - len);
        std::memcpy(text + len, part.data(), n);
        len += n;
    };
    append(name);
    if (!alias.empty()) {
        append(" (");
        append(alias);
        append(")");
    }
    if (len > MAXLEN_IFDESCR) {
        len = MAXLEN_IFDESCR;
        // text[len] is the first byte that does not fit; while it continues
        // a character, that character's earlier bytes go too.
        while (len > 0 && isUtf8Continuation(text[len]))
            --len;
    }
    std::memset(row.bDescr, 0, sizeof row.bDescr);
    std::memcpy(row.bDescr, text, len);
    row.dwDescrLen = static_cast<DWORD>(len);
}

void fillIfRow(MIB_IFROW &row, const rtnl::LinkCounters &counters, const rtnl::LinkInfo &info)
{
    std::memset(&row, 0, sizeof row);
    row.dwIndex = counters.index;
    row.dwType = info.type;
    row.dwMtu = info.mtu;
    row.dwOperStatus = info.operState;
    row.dwFlags = info.flags;
    row.dwPhysAddrLen = std::min<DWORD>(info.addrLen, MAXLEN_PHYSADDR);
    std::memcpy(row.bPhysAddr, info.addr.data(), row.dwPhysAddrLen);

    // Linux has no unicast counters. The closest: received packets less what
    // the driver counts as received multicast (nothing for veth, broadcast
    // too for macvlan), and every transmitted packet, as nothing counts
    // multicast or broadcast on the way out.
    row.dwInOctets = low32(counters.rxBytes);
    row.dwInUcastPkts = low32(counters.rxPackets - counters.multicast);
    row.dwInNUcastPkts = low32(counters.multicast);
    row.dwInDiscards = low32(counters.rxDropped);
    row.dwInErrors = low32(counters.rxErrors);
    row.dwOutOctets = low32(counters.txBytes);
    row.dwOutUcastPkts = low32(counters.txPackets);
    row.dwOutDiscards = low32(counters.txDropped);
    row.dwOutErrors = low32(counters.txErrors);

    setIfDescription(row, info.name, info.alias);
}
