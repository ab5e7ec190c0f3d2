// The system's GetIfTable (Wine's when run under Wine): the two-call size
// protocol as Windows defines it, and the rows the real reader copies.

#include "platform/iphlpapi/IPHLPAPI.h"
#include "sampling/InterfaceReader.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Asks GetIfTable for the size without a buffer, allocates exactly that, then tries a buffer one
// byte short, a null size pointer and last the full read. The second test goes through
// ReadInterfaceTable and checks the order of its rows and the loopback entry. Both read the live
// system, so no fixed row count is expected.
TEST(SystemGetIfTable, SizeThenRows)
{
    DWORD size = 0;
    ASSERT_EQ(GetIfTable(nullptr, &size, FALSE), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    ASSERT_GE(size, ifTableSize(1)); // at least the loopback interface
    // Whole rows must follow the header, so that the division below loses nothing.
    ASSERT_EQ((size - MIB_IFTABLE_HEADER) % sizeof(MIB_IFROW), 0u) << size;
    const DWORD rows = static_cast<DWORD>((size - MIB_IFTABLE_HEADER) / sizeof(MIB_IFROW));

    const std::unique_ptr<std::byte[]> buffer(new std::byte[size]);
    auto *table = reinterpret_cast<MIB_IFTABLE *>(buffer.get());
    // A copy, because the failing call overwrites it with the needed size.
    DWORD tooSmall = size - 1;
    EXPECT_EQ(GetIfTable(table, &tooSmall, FALSE), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(tooSmall, size);

    EXPECT_EQ(GetIfTable(table, nullptr, FALSE), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    ASSERT_EQ(GetIfTable(table, &size, FALSE), static_cast<DWORD>(NO_ERROR));
    // Holds only while no interface comes or goes between the calls.
    EXPECT_EQ(table->dwNumEntries, rows);
}

TEST(SystemGetIfTable, ReaderCopiesRowsInIndexOrderWithLoopback)
{
    TMIBIfArray sample;
    ReadInterfaceTable(sample);
    ASSERT_FALSE(sample.empty());
    EXPECT_TRUE(std::is_sorted(sample.begin(), sample.end(),
                               [](const MIB_IFROW &a, const MIB_IFROW &b) { return a.dwIndex < b.dwIndex; }));
    const auto loopback = std::find_if(sample.begin(), sample.end(), [](const MIB_IFROW &row) {
        return row.dwType == IF_TYPE_SOFTWARE_LOOPBACK;
    });
    ASSERT_NE(loopback, sample.end());
    EXPECT_LE(loopback->dwDescrLen, MAXLEN_IFDESCR);
}

} // namespace
