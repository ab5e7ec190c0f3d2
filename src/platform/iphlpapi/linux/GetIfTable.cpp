// GetIfTable on Linux: one IfTableSource for the whole program.

#include "platform/iphlpapi/IPHLPAPI.h"
#include "platform/iphlpapi/linux/IfTableSource.h"

#include <mutex>

DWORD GetIfTable(MIB_IFTABLE *pIfTable, DWORD *pdwSize, BOOL /*bOrder*/)
{
    // The sockets and the cache live as long as the program; one caller at a
    // time uses them.
    static IfTableSource source;
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    return source.getIfTable(pIfTable, pdwSize);
}
