#pragma once
// GetIfTable as a test scripts it: `rows` rows, each zeroed, then described
// and counted by fill(i, row); the size needed when no buffer or a short one
// is given, as the platform's call answers.

#include "platform/iphlpapi/IPHLPAPI.h"

#include <cstddef>
#include <cstring>
#include <string>

inline void describeRow(MIB_IFROW &row, const std::string &description)
{
    std::strncpy(reinterpret_cast<char *>(row.bDescr), description.c_str(), sizeof row.bDescr);
}

template <typename Fill> DWORD answerIfTable(MIB_IFTABLE *table, DWORD *size, std::size_t rows, Fill fill)
{
    if (!table || *size < ifTableSize(rows)) {
        *size = ifTableSize(rows);
        return ERROR_INSUFFICIENT_BUFFER;
    }
    table->dwNumEntries = static_cast<DWORD>(rows);
    for (std::size_t i = 0; i < rows; ++i) {
        table->table[i] = MIB_IFROW{};
        fill(i, table->table[i]);
    }
    return NO_ERROR;
}
