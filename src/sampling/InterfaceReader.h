#pragma once
#include "platform/iphlpapi/IPHLPAPI.h"
#include "sampling/ReadFailures.h"

// The call that answers for the interface table; tests pass a scripted one.
using GetIfTableFn = DWORD (*)(MIB_IFTABLE *pIfTable, DWORD *pdwSize, BOOL bOrder);

// Takes one sample: asks for the table's size, then for its rows, and copies
// every row into table (which callers pass empty). A refused or failed reading
// leaves table empty and is counted in failures, when given; nothing else
// is reported. Running out of memory throws std::bad_alloc with table
// unchanged.
void ReadInterfaceTable(TMIBIfArray &table, GetIfTableFn getIfTable = GetIfTable,
                        ReadFailures *failures = nullptr);
