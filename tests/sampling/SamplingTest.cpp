/*
 * Checks the packet rate arithmetic and the reading of the interface table, with scripted
 * functions standing in for GetIfTable. ReadInterfaceTable asks for the size, allocates one
 * buffer, asks again for the rows and copies them into the sample. The script, the claimed row
 * count and the allocation counters are globals shared by the tests, so each test sets those it
 * relies on before it reads. Failed readings are also followed through ReadFailures, which hands a
 * report to a callback.
 */
#include "sampling/InterfaceReader.h"
#include "sampling/PacketRate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// Array allocations, counted, and made to fail on demand: the reader's buffer
// is its only one.
namespace {
int g_arrayNews = 0;
int g_arrayDeletes = 0;
// While this is set every throwing array new in the program fails, so it is set only around the
// call under test.
bool g_failArrayNew = false;
} // namespace

// Replaces the array form for the whole test program, not just for this file. Scalar new is left
// alone, so the storage of a std::vector with the standard allocator is not counted.
void *operator new[](std::size_t n)
{
    if (g_failArrayNew)
        throw std::bad_alloc();
    ++g_arrayNews;
    // malloc may answer a request for zero bytes with null, which would pass for lack of memory,
    // so at least one byte is asked for.
    if (void *p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete[](void *p) noexcept
{
    // Deleting null is allowed and releases nothing; counting it would upset the balance with the
    // allocations.
    if (p)
        ++g_arrayDeletes;
    std::free(p);
}
// The compiler may call this sized form instead of the plain one. Passing it on keeps the count in
// one place and returns the memory to free, as malloc requires.
void operator delete[](void *p, std::size_t) noexcept
{
    operator delete[](p);
}

namespace {

struct RateCase {
    std::uint32_t current, previous, interval;
    std::uint64_t rate;
};

TEST(PacketRate, Cases)
{
    // The rate is the difference modulo 2^32, times 1000, over the interval: 500 * 1000 / 250 =
    // 2000. After a wrap from 4294967000 to 296 the difference is 296 + 296 = 592. The product
    // needs 64 bits, as 4294967295 * 1000 shows, and so does the rate over 100 ms.
    const RateCase cases[] = {
        {600, 100, 1000, 500},
        {600, 100, 250, 2000},
        {296, 4294967000u, 1000, 592},       // wrapped past 2^32
        {0, 1000, 1000, 4294966296u},        // went backwards: a huge delta, not a small one
        {5000000, 0, 1000, 5000000},         // a burst beyond (2^32 - 1) / 1000 is not wrapped
        {4294967295u, 0, 100, 42949672950u}, // the largest delta over the shortest interval
        {7, 7, 10000, 0},
        {9, 0, 10000, 0}, // truncated
    };
    for (const RateCase &c : cases)
        EXPECT_EQ(PacketRate(c.current, c.previous, c.interval), c.rate)
            << c.current << " after " << c.previous << " over " << c.interval << " ms";
}

// A scripted interface table: what the first and the second call answer.
struct Script {
    DWORD firstResult = ERROR_INSUFFICIENT_BUFFER;
    DWORD rowsAtFirstCall = 0;
    DWORD rowsAtSecondCall = 0;
    DWORD secondResult = NO_ERROR; // when the rows fit
    // No case names this field, so copying a script into g_script also sets the count back to
    // zero. The scripted function tells the first call from the second by it.
    int calls = 0;
};
Script g_script;

MIB_IFROW makeRow(DWORD index)
{
    // Every byte marked, so that a row copied short shows.
    MIB_IFROW row;
    // The same index gives the same bytes each time, so a test can build the expected row anew and
    // compare it with memcmp. The text written below replaces only the first bytes of bDescr and
    // leaves the marks behind it.
    std::memset(&row, static_cast<int>(index), sizeof row);
    row.dwIndex = index;
    row.dwInUcastPkts = 1000 + index;
    row.dwOutUcastPkts = 2000 + index;
    std::snprintf(reinterpret_cast<char *>(row.bDescr), sizeof row.bDescr, "if%u",
                  static_cast<unsigned>(index));
    return row;
}

DWORD scriptedGetIfTable(MIB_IFTABLE *table, DWORD *size, BOOL order)
{
    EXPECT_EQ(order, 0);
    const int call = ++g_script.calls;
    if (call == 1) {
        EXPECT_EQ(table, nullptr);
        // The first call must only ask for the size: no table, and a size of zero.
        EXPECT_EQ(*size, 0u);
        *size = ifTableSize(g_script.rowsAtFirstCall);
        return g_script.firstResult;
    }
    EXPECT_EQ(call, 2) << "the reader never retries";
    const DWORD rows = g_script.rowsAtSecondCall;
    // Comes before secondResult, so a table that grew is answered with the insufficient buffer
    // error whatever the script says. Three rows take 4 + 3 * 860 = 2584 bytes, and four need
    // 3444.
    if (*size < ifTableSize(rows)) {
        *size = ifTableSize(rows);
        return ERROR_INSUFFICIENT_BUFFER;
    }
    if (g_script.secondResult != NO_ERROR)
        return g_script.secondResult;
    table->dwNumEntries = rows;
    // Indexes start at 1, so that no row is marked with zero bytes, which could pass for memory
    // never written.
    for (DWORD i = 0; i < rows; ++i)
        table->table[i] = makeRow(i + 1);
    return NO_ERROR;
}

struct ReaderCase {
    const char *name;
    Script script;
    std::size_t rows; // rows in the sample
    int buffers;      // buffers allocated (and released)
};

TEST(ReadInterfaceTable, ScriptedTables)
{
    // Only an insufficient buffer answer to the first call leads to an allocation; success there
    // counts as a failed reading. A table without rows still gets a buffer, for the row count
    // itself. Each buffer must be released, also when the second call fails.
    const ReaderCase cases[] = {
        {"normal", {ERROR_INSUFFICIENT_BUFFER, 3, 3}, 3, 1},
        {"grows between the calls", {ERROR_INSUFFICIENT_BUFFER, 3, 4}, 0, 1},
        {"shrinks between the calls", {ERROR_INSUFFICIENT_BUFFER, 3, 2}, 2, 1},
        {"refused at once", {31, 3, 3}, 0, 0},
        {"first call succeeds without a buffer", {NO_ERROR, 3, 3}, 0, 0},
        {"second call fails", {ERROR_INSUFFICIENT_BUFFER, 3, 3, 31}, 0, 1},
        {"no rows", {ERROR_INSUFFICIENT_BUFFER, 0, 0}, 0, 1},
    };
    for (const ReaderCase &c : cases) {
        SCOPED_TRACE(c.name);
        g_script = c.script;
        // Reset for each case, since allocations made elsewhere in the program are counted too.
        g_arrayNews = g_arrayDeletes = 0;
        TMIBIfArray sample;
        ReadInterfaceTable(sample, scriptedGetIfTable);
        EXPECT_EQ(g_arrayNews, c.buffers);
        EXPECT_EQ(g_arrayDeletes, c.buffers);
        ASSERT_EQ(sample.size(), c.rows);
        for (std::size_t i = 0; i < sample.size(); ++i) {
            const MIB_IFROW expected = makeRow(static_cast<DWORD>(i + 1));
            EXPECT_EQ(std::memcmp(&sample[i], &expected, sizeof expected), 0)
                << "row " << i << " copied whole";
        }
    }
}

TEST(ReadInterfaceTable, RecoversAfterATableThatGrew)
{
    g_script = {ERROR_INSUFFICIENT_BUFFER, 3, 4};
    TMIBIfArray first;
    ReadInterfaceTable(first, scriptedGetIfTable);
    EXPECT_TRUE(first.empty());
    // The size is asked for anew in each reading, so the fourth row that did not fit before now
    // has its place.
    g_script = {ERROR_INSUFFICIENT_BUFFER, 4, 4};
    TMIBIfArray second;
    ReadInterfaceTable(second, scriptedGetIfTable);
    EXPECT_EQ(second.size(), 4u);
}

// A source whose row count does not fit the buffer it filled.
DWORD g_claimedRows = 0;
DWORD overclaimingGetIfTable(MIB_IFTABLE *table, DWORD *size, BOOL)
{
    // Room for one row, and one row is written, however many g_claimedRows makes the table claim.
    const DWORD needed = ifTableSize(1);
    if (!table || *size < needed) {
        *size = needed;
        return ERROR_INSUFFICIENT_BUFFER;
    }
    table->table[0] = makeRow(1);
    table->dwNumEntries = g_claimedRows;
    return NO_ERROR;
}

TEST(ReadInterfaceTable, RowCountBeyondTheBufferGivesAnEmptySample)
{
    // 4994149 rows of 860 bytes wrap a 32-bit size to 848, below the buffer.
    for (DWORD claimed : {2u, 4994149u, 0x40000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(claimed);
        // 0x40000000 rows wrap as well: times 860 they are 215 * 2^32, which leaves just the 4
        // bytes before the rows. A check that multiplied in 32 bits would let this count through
        // and read far past the buffer.
        g_claimedRows = claimed;
        TMIBIfArray sample;
        ReadInterfaceTable(sample, overclaimingGetIfTable);
        EXPECT_TRUE(sample.empty());
    }
}

// A failed reading is counted by its kind and reported with the call and its
// error code (or the row count that did not fit); a good or empty one is not.
TEST(ReadInterfaceTable, FailuresAreCountedByKindWithTheCallAndItsCode)
{
    // The size in the call text is that of the three rows first announced, 4 + 3 * 860 = 2584,
    // even where the table then grew. Code 122 is ERROR_INSUFFICIENT_BUFFER, and 0 is the NO_ERROR
    // that came when a size was expected.
    const struct {
        const char *name;
        Script script;
        ReadFailure kind;
        long long code;
        const char *call;
    } cases[] = {
        {"refused at once", {31, 3, 3}, ReadFailure::SizeCall, 31, "GetIfTable(nullptr, size 0)"},
        {"first call succeeds without a buffer",
         {NO_ERROR, 3, 3},
         ReadFailure::SizeCall,
         0,
         "GetIfTable(nullptr, size 0)"},
        {"second call fails",
         {ERROR_INSUFFICIENT_BUFFER, 3, 3, 31},
         ReadFailure::RowsCall,
         31,
         "GetIfTable(table, size 2584)"},
        {"grows between the calls",
         {ERROR_INSUFFICIENT_BUFFER, 3, 4},
         ReadFailure::RowsCall,
         122,
         "GetIfTable(table, size 2584)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FailureReport> reports;
        // Kept across both readings, so the count goes from 1 to 2, with a report for each
        // failure. The callback holds a reference to reports, which therefore has to be declared
        // first.
        ReadFailures failures([&](const FailureReport &r) { reports.push_back(r); });
        for (int reading = 0; reading < 2; ++reading) {
            // Set again for each reading, as the call count in the script has to start from zero.
            g_script = c.script;
            TMIBIfArray sample;
            ReadInterfaceTable(sample, scriptedGetIfTable, &failures);
        }
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_EQ(reports[0].kind, c.kind);
        EXPECT_EQ(reports[1].kind, c.kind);
        EXPECT_EQ(reports[0].call, c.call);
        EXPECT_EQ(reports[0].code, c.code);
        EXPECT_EQ(reports[0].count, 1u);
        EXPECT_EQ(reports[1].count, 2u);
    }

    // One more row than the buffer holds. Both calls succeed here, so the failure is counted under
    // RowCount and not under either call.
    g_claimedRows = 2;
    std::vector<FailureReport> reports;
    ReadFailures failures([&](const FailureReport &r) { reports.push_back(r); });
    TMIBIfArray overclaimed;
    ReadInterfaceTable(overclaimed, overclaimingGetIfTable, &failures);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].kind, ReadFailure::RowCount);
    EXPECT_EQ(reports[0].count, 1u);
    for (const Script &good :
         {Script{ERROR_INSUFFICIENT_BUFFER, 3, 3}, Script{ERROR_INSUFFICIENT_BUFFER, 0, 0}}) {
        g_script = good;
        TMIBIfArray sample;
        ReadInterfaceTable(sample, scriptedGetIfTable, &failures);
    }
    EXPECT_EQ(reports.size(), 1u) << "good and empty readings are no failures";
}

TEST(ReadInterfaceTable, OutOfMemoryThrowsAndLeavesTheSampleEmpty)
{
    g_script = {ERROR_INSUFFICIENT_BUFFER, 3, 3};
    TMIBIfArray sample;
    g_failArrayNew = true;
    EXPECT_THROW(ReadInterfaceTable(sample, scriptedGetIfTable), std::bad_alloc);
    g_failArrayNew = false;
    EXPECT_TRUE(sample.empty());
    // The buffer is allocated between the two calls, so the source is not asked for rows when
    // there is no memory for them.
    EXPECT_EQ(g_script.calls, 1);
}

} // namespace
