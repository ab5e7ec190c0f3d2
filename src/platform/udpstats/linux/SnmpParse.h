#pragma once
// The UDP lines of /proc/net/snmp and /proc/net/snmp6, parsed strictly: a
// counter the parser knows is taken only from a whole, well-formed line, and
// anything missing, repeated, cut short or not a number fails the whole
// family, never reads as 0. Columns it does not know are skipped, so that
// counters a later kernel adds change nothing.
//
// Required are the four counters every kernel keeps (InDatagrams, NoPorts,
// InErrors, OutDatagrams); RcvbufErrors, SndbufErrors and InCsumErrors are
// taken when the kernel has them and are otherwise not known.

#include "platform/udpstats/UdpStatistics.h"

#include <optional>
#include <string_view>

namespace snmp {

// /proc/net/snmp: the "Udp:" line of names and the "Udp:" line of values
// right after it.
std::optional<UdpFamilyCounters> parseUdp(std::string_view text);

// /proc/net/snmp6: one "Udp6<name> <value>" line per counter.
std::optional<UdpFamilyCounters> parseUdp6(std::string_view text);

} // namespace snmp
