#pragma once
// Turning what rtnetlink reports about one interface into a MIB_IFROW.

#include "platform/iphlpapi/IPHLPAPI.h"
#include "platform/iphlpapi/linux/RtnlParse.h"

#include <string_view>

// Writes the interface's name, then " (alias)" when an alias is set, into
// bDescr and dwDescrLen. Text longer than the field is cut at a UTF-8
// character boundary; shorter text is NUL-ended.
void setIfDescription(MIB_IFROW &row, std::string_view name, std::string_view alias);

// Fills a whole row from the interface's counters and its link details;
// every other field is 0. The counters are the low 32 bits of the
// kernel's 64-bit ones.
void fillIfRow(MIB_IFROW &row, const rtnl::LinkCounters &counters, const rtnl::LinkInfo &info);
