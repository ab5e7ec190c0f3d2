#pragma once
#include "platform/iphlpapi/IPHLPAPI.h"

// The call that answers for the interface table; tests pass a scripted one.
using GetIfTableFn = DWORD (*)(MIB_IFTABLE *pIfTable, DWORD *pdwSize, BOOL bOrder);

// Takes one sample: asks for the table's size, then for its rows, and copies
// every row into Table (which callers pass empty). A refused or failed reading
// leaves Table empty; nothing is reported. Running out of memory throws
// std::bad_alloc with Table unchanged.
void ReadInterfaceTable(TMIBIfArray &Table, GetIfTableFn getIfTable = GetIfTable);

// Every reading allocates and frees buffers of 860 bytes per interface. With
// hundreds of links those are large enough that glibc would hand them back to
// the kernel each time and fault them in again on the next reading, which then
// costs several times the reading itself. Called once at start-up, this keeps
// freed memory in the process for reuse.
void keepFreedMemory();
