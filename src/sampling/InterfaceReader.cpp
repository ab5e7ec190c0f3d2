#include "sampling/InterfaceReader.h"

#include <memory>
#include <string>

namespace {

void fail(ReadFailures *failures, ReadFailure kind, std::string call, long long code)
{
    if (failures)
        failures->failed(kind, std::move(call), code);
}

} // namespace

void ReadInterfaceTable(TMIBIfArray &table, GetIfTableFn getIfTable, ReadFailures *failures)
{
    DWORD size = 0;
    if (const DWORD result = getIfTable(nullptr, &size, 0); result != ERROR_INSUFFICIENT_BUFFER) {
        fail(failures, ReadFailure::SizeCall, "GetIfTable(nullptr, size 0)", result);
        return;
    }

    // One buffer, released once on every way out. Rows are 4-aligned, and
    // operator new gives at least that.
    const std::unique_ptr<std::byte[]> buffer(new std::byte[size]);
    auto *reply = reinterpret_cast<MIB_IFTABLE *>(buffer.get());
    // No retry: a table that grew since the first call gives an empty sample.
    const DWORD asked = size;
    if (const DWORD result = getIfTable(reply, &size, 0); result != NO_ERROR || size < MIB_IFTABLE_HEADER) {
        fail(failures, ReadFailure::RowsCall, "GetIfTable(table, size " + std::to_string(asked) + ")",
             result);
        return;
    }
    // Compared as a row count: count * 860 would wrap the 32-bit size.
    const DWORD count = reply->dwNumEntries;
    if (count == 0)
        return; // no interfaces: an empty sample, as the table says
    if (count > (size - MIB_IFTABLE_HEADER) / sizeof(MIB_IFROW)) {
        fail(failures, ReadFailure::RowCount, "GetIfTable rows in size " + std::to_string(size), count);
        return;
    }

    TMIBIfArray rows(reply->table, reply->table + count);
    table.swap(rows);
}
