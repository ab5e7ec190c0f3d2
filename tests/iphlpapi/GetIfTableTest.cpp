// GetIfTable against the real kernel, inside network namespaces the tests
// make, with veth pairs whose counters only the test's own frames move.

#include "platform/iphlpapi/linux/IfTableSource.h"
#include "sampling/InterfaceReader.h"
#include "support/OwnNetns.h"
#include "support/VethFrames.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/if_packet.h>
#include <memory>
#include <net/ethernet.h>
#include <net/if.h>
#include <set>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Takes the length from dwDescrLen and not from the NUL, so a wrong length also fails the
// comparisons with expected names.
std::string description(const MIB_IFROW &row)
{
    return std::string(reinterpret_cast<const char *>(row.bDescr), row.dwDescrLen);
}

// The descriptors open in this process that are sockets.
std::set<int> openSockets()
{
    std::set<int> fds;
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir("/proc/self/fd"), ::closedir);
    // The entries "." and ".." are no links, so readlink fails on them and their atoi result of 0
    // is not inserted. The descriptor that opendir itself holds points to a directory and is
    // passed over too.
    while (dirent *entry = dir ? ::readdir(dir.get()) : nullptr) {
        const int fd = std::atoi(entry->d_name);
        char target[64] = {};
        const std::string path = std::string("/proc/self/fd/") + entry->d_name;
        // readlink writes no NUL; the zeroed array with one byte held back supplies it.
        if (::readlink(path.c_str(), target, sizeof target - 1) > 0 &&
            std::strncmp(target, "socket:", 7) == 0)
            fds.insert(fd);
    }
    return fds;
}

} // namespace

// Walks through the two-call protocol: a call without a buffer, or with one that is too small,
// writes the needed size into the size argument, and a call with enough room fills the rows.
TEST(GetIfTable, AnswersSizeThenRows)
{
    runInOwnNetns([] {
        // A fresh namespace has only lo.
        DWORD size = 0;
        EXPECT_EQ(GetIfTable(nullptr, nullptr, 0), ERROR_INVALID_PARAMETER);
        ASSERT_EQ(GetIfTable(nullptr, &size, 0), ERROR_INSUFFICIENT_BUFFER);
        ASSERT_EQ(size, ifTableSize(1));

        // Room for three rows from the start, so the same buffer still serves once the veth pair
        // has joined lo; only the size passed in changes.
        const std::unique_ptr<std::byte[]> buffer(new std::byte[ifTableSize(3)]);
        auto *table = reinterpret_cast<MIB_IFTABLE *>(buffer.get());
        // One byte short of a single row's table, the nearest size that must be refused.
        DWORD tooSmall = ifTableSize(1) - 1;
        EXPECT_EQ(GetIfTable(table, &tooSmall, 0), ERROR_INSUFFICIENT_BUFFER);
        EXPECT_EQ(tooSmall, ifTableSize(1));

        DWORD exact = ifTableSize(1);
        ASSERT_EQ(GetIfTable(table, &exact, 0), NO_ERROR);
        ASSERT_EQ(table->dwNumEntries, 1u);
        EXPECT_EQ(table->table[0].dwIndex, 1u);
        EXPECT_EQ(description(table->table[0]), "lo");
        EXPECT_EQ(table->table[0].bDescr[2], 0);

        // The table grew after its size was asked: the old size is refused.
        if (!haveIp())
            GTEST_SKIP() << "iproute2's ip is not installed";
        shell("ip link add name zsa type veth peer name zsb");
        // exact still holds the size for one row. The refused call overwrites it with the size for
        // three, which the next call passes straight back.
        EXPECT_EQ(GetIfTable(table, &exact, 0), ERROR_INSUFFICIENT_BUFFER);
        EXPECT_EQ(exact, ifTableSize(3));
        EXPECT_EQ(GetIfTable(table, &exact, 0), NO_ERROR);
        EXPECT_EQ(table->dwNumEntries, 3u);
    });
}

// Reads twenty times, with the set of links changing halfway, and counts the sockets gained:
// opening new ones on each reading or on each change would give more than two.
TEST(GetIfTable, KeepsTwoSocketsClosedOnExec)
{
    runInOwnNetns([] {
        if (!haveIp())
            GTEST_SKIP() << "iproute2's ip is not installed";
        const std::set<int> before = openSockets();
        for (int i = 0; i < 20; ++i) {
            // i / 10 is 0 for the first ten readings and 1 for the rest, so 1 row is expected up
            // to i == 9, when the pair is added, and 3 rows from i == 10.
            EXPECT_EQ(readTable().size(), 1u + 2 * (i / 10));
            if (i == 9)
                shell("ip link add name zfa type veth peer name zfb");
        }
        std::set<int> added;
        const std::set<int> after = openSockets();
        // Both sets are sorted, as set_difference requires. Sockets that were open before the
        // first reading drop out.
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                            std::inserter(added, added.end()));
        EXPECT_EQ(added.size(), 2u) << "a request socket and a listener";
        for (int fd : added)
            EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC) << "descriptor " << fd;
    });
}

// Sends a known number of frames through a veth pair and compares counter differences at both
// ends, then changes an alias and a name and looks the rows up by index, which stays the same
// through both.
TEST(GetIfTable, CountsFramesAndFollowsAliasesAndRenames)
{
    runInOwnNetns([] {
        if (!haveIp())
            GTEST_SKIP() << "iproute2's ip is not installed";
        // IPv6 sends frames of its own on a link that comes up, which would spoil the exact counts
        // below, so this has to precede the creation of the pair.
        noIpv6OnNewLinks();
        addVethPair("zva", "zvb");
        const unsigned a = if_nametoindex("zva");
        const unsigned b = if_nametoindex("zvb");
        ASSERT_TRUE(a && b);
        ASSERT_TRUE(waitUntilUp({a, b})) << "the veth pair did not come up";

        const TMIBIfArray before = readTable();
        ASSERT_EQ(before.size(), 3u);
        EXPECT_EQ(description(before[0]), "lo");
        EXPECT_EQ(before[0].dwIndex, 1u);
        EXPECT_TRUE(std::is_sorted(before.begin(), before.end(),
                                   [](const auto &x, const auto &y) { return x.dwIndex < y.dwIndex; }));
        const MIB_IFROW *rowA = rowOf(before, a);
        const MIB_IFROW *rowB = rowOf(before, b);
        ASSERT_TRUE(rowA && rowB);
        EXPECT_EQ(description(*rowA), "zva");
        EXPECT_EQ(description(*rowB), "zvb");
        const Mac macA = macOf("zva");
        const Mac macB = macOf("zvb");
        ASSERT_EQ(rowB->dwPhysAddrLen, 6u);
        EXPECT_EQ(std::memcmp(rowB->bPhysAddr, macB.data(), 6), 0);

        // What leaves one end arrives at the other: 37 frames from zva raise its out counter and
        // zvb's in counter by 37, and leave the two opposite counters as they were. Unsigned
        // subtraction keeps the differences right even if a counter wraps.
        constexpr int frames = 37;
        ASSERT_EQ(sendFrames(a, macA, macB, frames), frames);
        const TMIBIfArray after = readTable();
        ASSERT_EQ(after.size(), 3u);
        const MIB_IFROW *afterA = rowOf(after, a);
        const MIB_IFROW *afterB = rowOf(after, b);
        ASSERT_TRUE(afterA && afterB);
        EXPECT_EQ(afterA->dwOutUcastPkts - rowA->dwOutUcastPkts, DWORD{frames});
        EXPECT_EQ(afterB->dwInUcastPkts - rowB->dwInUcastPkts, DWORD{frames});
        EXPECT_EQ(afterA->dwInUcastPkts - rowA->dwInUcastPkts, 0u);
        EXPECT_EQ(afterB->dwOutUcastPkts - rowB->dwOutUcastPkts, 0u);

        // Neither changes the set of links: only the kernel's announcement
        // can tell the table to read the names again.
        shell("ip link set zva alias 'left end'");
        TMIBIfArray table = readTable();
        ASSERT_EQ(table.size(), 3u);
        EXPECT_EQ(description(*rowOf(table, a)), "zva (left end)");

        // The link goes down first because a kernel may refuse to rename one that is up. Its index
        // survives, so b still finds the row, now under the new name.
        shell("ip link set zvb down && ip link set zvb name zvc && ip link set zvc up");
        table = readTable();
        ASSERT_EQ(table.size(), 3u);
        ASSERT_TRUE(rowOf(table, b));
        EXPECT_EQ(description(*rowOf(table, b)), "zvc");
        EXPECT_EQ(description(*rowOf(table, a)), "zva (left end)");
    });
}

TEST(GetIfTable, ReadsHundredsOfLinksInIndexOrder)
{
    runInOwnNetns([] {
        if (!haveIp())
            GTEST_SKIP() << "iproute2's ip is not installed";
        // Enough links that both dumps take many datagrams.
        constexpr int pairs = 150;
        // pclose waits for ip to end and returns its status, so after the check all 300 links
        // exist and no command has failed.
        FILE *batch = ::popen("ip -batch -", "w");
        ASSERT_NE(batch, nullptr);
        for (int i = 0; i < pairs; ++i)
            std::fprintf(batch, "link add name zm%03da type veth peer name zm%03db\n", i, i);
        ASSERT_EQ(::pclose(batch), 0);

        // The kernel's list is sorted by index but the table's rows are taken as they come, so the
        // comparison checks the order as well as the names.
        const auto expectMatchesKernel = [](const TMIBIfArray &table) {
            const std::unique_ptr<struct if_nameindex[], void (*)(struct if_nameindex *)> names(
                if_nameindex(), if_freenameindex);
            ASSERT_TRUE(names);
            std::vector<std::pair<unsigned, std::string>> expected;
            // The array has no count; an entry with index 0 ends it.
            for (const struct if_nameindex *p = names.get(); p->if_index != 0; ++p)
                expected.emplace_back(p->if_index, p->if_name);
            std::sort(expected.begin(), expected.end());
            std::vector<std::pair<unsigned, std::string>> actual;
            for (const MIB_IFROW &row : table)
                actual.emplace_back(row.dwIndex, description(row));
            EXPECT_EQ(actual, expected);
        };

        const TMIBIfArray table = readTable();
        EXPECT_EQ(table.size(), 1u + 2 * pairs);
        expectMatchesKernel(table);

        // Deleting one end takes its peer along: of 301 rows 299 remain, which is 2 * 150 - 1.
        shell("ip link del zm010a");
        const TMIBIfArray fewer = readTable();
        EXPECT_EQ(fewer.size(), 2u * pairs - 1);
        expectMatchesKernel(fewer);
    });
}

namespace {

// Lets this process open at most extra more descriptors, until destroyed.
class DescriptorLimit {
public:
    // open returns the lowest free descriptor, and the limit is one above the highest number
    // allowed. If 7 is the lowest free, extra 0 sets the limit to 7 and nothing can open, while
    // extra 1 sets it to 8 and only 7 can.
    explicit DescriptorLimit(int extra)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::close(lowestFree);
        // Only the soft limit is lowered. The hard one stays, so the destructor can raise the soft
        // limit again without privileges.
        rlimit limit = m_saved;
        limit.rlim_cur = static_cast<rlim_t>(lowestFree + extra);
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }

private:
    rlimit m_saved{};
};

} // namespace

// Takes the reader through three states in order: no socket, the request socket alone, then both.
// Each step relies on what the one before left open, so the readings can't be reordered.
TEST(GetIfTable, FailsWithoutItsSocketsAndRecovers)
{
    runInOwnNetns([] {
        if (!haveIp())
            GTEST_SKIP() << "iproute2's ip is not installed";
        // Up, so that the kernel announces alias changes.
        shell("ip link add name zra type veth peer name zrb");
        shell("ip link set zra up && ip link set zrb up");
        const unsigned a = if_nametoindex("zra");
        // The limits cover only the readings: the ip commands need
        // descriptors of their own.
        const auto readWithin = [](int extra) {
            // The limit is restored when the lambda returns, after the table has been read and
            // before the next ip command starts.
            const DescriptorLimit limit(extra);
            return readTable();
        };
        {
            const DescriptorLimit none(0);
            DWORD size = 0;
            EXPECT_EQ(GetIfTable(nullptr, &size, 0), ERROR_GEN_FAILURE);
        }
        EXPECT_TRUE(readWithin(0).empty());

        // Room for the request socket but not for the listener: the names
        // are then read on every reading.
        TMIBIfArray table = readWithin(1);
        ASSERT_EQ(table.size(), 3u);
        EXPECT_EQ(description(*rowOf(table, a)), "zra");
        shell("ip link set zra alias unheard");
        // No new descriptor is allowed here, yet the reading succeeds because the request socket
        // from the previous one is still open. The new alias shows although no listener could
        // announce it.
        table = readWithin(0);
        ASSERT_EQ(table.size(), 3u);
        EXPECT_EQ(description(*rowOf(table, a)), "zra (unheard)");

        // With room again the listener opens and is heard from.
        shell("ip link set zra alias heard");
        table = readTable();
        ASSERT_EQ(table.size(), 3u);
        EXPECT_EQ(description(*rowOf(table, a)), "zra (heard)");
        // The reading before this may have found its alias just by reading the names afresh; this
        // second change comes when the listener is already open.
        shell("ip link set zra alias 'heard twice'");
        table = readTable();
        ASSERT_EQ(table.size(), 3u);
        EXPECT_EQ(description(*rowOf(table, a)), "zra (heard twice)");
    });
}

// Uses a source of its own with a short age, so that names read earlier expire within the test. No
// announcement helps here; only the passing of quietChangeAge makes the source read the alias.
TEST(IfTableSource, ReadsAgainForAliasesOfLinksThatAreDown)
{
    runInOwnNetns([] {
        if (!haveIp())
            GTEST_SKIP() << "iproute2's ip is not installed";
        // Down: the kernel announces no alias change on such a link.
        shell("ip link add name zqa type veth peer name zqb");
        const unsigned a = if_nametoindex("zqa");
        constexpr auto quietChangeAge = std::chrono::milliseconds(200);
        IfTableSource source(quietChangeAge);
        const auto descriptionOfA = [&]() -> std::string {
            DWORD size = 0;
            // Asks for the size first and allocates just that. The failures come back as text in
            // parentheses, so a failed comparison shows which step went wrong.
            if (source.getIfTable(nullptr, &size) != ERROR_INSUFFICIENT_BUFFER)
                return "(no size)";
            const std::unique_ptr<std::byte[]> buffer(new std::byte[size]);
            auto *table = reinterpret_cast<MIB_IFTABLE *>(buffer.get());
            if (source.getIfTable(table, &size) != NO_ERROR)
                return "(no rows)";
            const TMIBIfArray rows(table->table, table->table + table->dwNumEntries);
            const MIB_IFROW *row = rowOf(rows, a);
            return row ? description(*row) : "(no row)";
        };
        // This reading is needed before the alias is set: it gives the source names to remember,
        // which must then go out of date.
        EXPECT_EQ(descriptionOfA(), "zqa");
        shell("ip link set zqa alias quiet");
        std::this_thread::sleep_for(quietChangeAge + std::chrono::milliseconds(50));
        EXPECT_EQ(descriptionOfA(), "zqa (quiet)");
    });
}

// A size call and the rows call after it should describe the same moment, but only for
// sizeAnswerAge. Traffic on lo between the calls shows which dump the rows came from.
TEST(IfTableSource, RowsRightAfterTheSizeComeFromTheSameDump)
{
    runInOwnNetns([] {
        if (!haveIp())
            GTEST_SKIP() << "iproute2's ip is not installed";
        shell("ip link set lo up");
        constexpr auto sizeAnswerAge = std::chrono::milliseconds(300);
        // The first age is far longer than the test, so only the second, 300 ms, can run out while
        // it lasts.
        IfTableSource source(std::chrono::seconds(10), sizeAnswerAge);
        std::vector<std::byte> buffer(ifTableSize(1));
        auto *table = reinterpret_cast<MIB_IFTABLE *>(buffer.data());
        const auto loSent = [&] {
            DWORD size = static_cast<DWORD>(buffer.size());
            EXPECT_EQ(source.getIfTable(table, &size), NO_ERROR);
            return table->table[0].dwOutUcastPkts;
        };
        const auto askSize = [&] {
            DWORD size = 0;
            ASSERT_EQ(source.getIfTable(nullptr, &size), ERROR_INSUFFICIENT_BUFFER);
            ASSERT_EQ(size, buffer.size());
        };
        // Nothing has to listen at the port: a UDP send succeeds anyway and lo counts the
        // datagram. The kernel may answer with an ICMP error over lo as well, so the checks below
        // ask for more frames, not for exactly one more.
        const auto sendOnLo = [] {
            const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            ASSERT_GE(fd, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(9);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            EXPECT_EQ(::sendto(fd, "x", 1, 0, reinterpret_cast<const sockaddr *>(&to), sizeof to), 1);
            ::close(fd);
        };

        // The datagram goes out after the size call's dump, so the first rows call must still show
        // the old count. That call uses the dump up, and the second one has to see the datagram.
        const DWORD before = loSent();
        askSize();
        sendOnLo();
        EXPECT_EQ(loSent(), before) << "the size call's counters";
        const DWORD after = loSent();
        EXPECT_GT(after, before) << "a rows call of its own dumps again";

        askSize();
        sendOnLo();
        // Waits 350 ms against an age of 300. Rows from the size call's dump would equal after, so
        // a greater count proves a new dump.
        std::this_thread::sleep_for(sizeAnswerAge + std::chrono::milliseconds(50));
        EXPECT_GT(loSent(), after) << "the size call's counters are too old";
    });
}
