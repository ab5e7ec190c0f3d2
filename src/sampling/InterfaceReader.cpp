#include "sampling/InterfaceReader.h"

#include <cstring>
#include <memory>

void ReadInterfaceTable(TMIBIfArray &table, GetIfTableFn getIfTable)
{
    DWORD size = 0;
    if (getIfTable(nullptr, &size, 0) != ERROR_INSUFFICIENT_BUFFER)
        return;

    // One buffer, released once on every way out. Rows are 4-aligned, and
    // operator new gives at least that.
    const std::unique_ptr<std::byte[]> buffer(new std::byte[size]);
    auto *reply = reinterpret_cast<MIB_IFTABLE *>(buffer.get());
    // No retry: a table that grew since the first call gives an empty sample.
    if (getIfTable(reply, &size, 0) != NO_ERROR || size < MIB_IFTABLE_HEADER)
        return;
    // Compared as a row count: count * 860 would wrap the 32-bit size.
    const DWORD count = reply->dwNumEntries;
    if (count == 0 || count > (size - MIB_IFTABLE_HEADER) / sizeof(MIB_IFROW))
        return;

    TMIBIfArray rows(count);
    std::memcpy(rows.data(), reply->table, count * sizeof(MIB_IFROW));
    table.swap(rows);
}
