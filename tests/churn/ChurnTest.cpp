// The real interface reader while veth pairs are created and deleted under it,
// in a network namespace the test makes. Every reading must be a whole table
// or an empty one, and reading must not cost descriptors or memory.

#include "sampling/InterfaceReader.h"
#include "support/OwnNetns.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

extern char **environ;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
constexpr bool sanitized = __has_feature(address_sanitizer);
#else
constexpr bool sanitized = false;
#endif

constexpr int maxPairs = 150; // up to 301 interfaces at once, with lo

int openDescriptors()
{
    int count = 0;
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir("/proc/self/fd"), ::closedir);
    while (dir && ::readdir(dir.get()))
        ++count;
    return count;
}

long residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

std::string pairName(int id, char end)
{
    return "ch" + std::to_string(id) + end;
}

// One round of changes for ip -batch: pairs are added until maxPairs live at
// once, some deleted on the way, then all of them deleted. Ids are never
// reused, so a name always means the same pair.
struct Churn {
    std::mt19937 rng;
    int nextId = 0;
    int changes = 0;

    std::string round()
    {
        std::string batch;
        std::vector<int> live;
        while (static_cast<int>(live.size()) < maxPairs) {
            if (!live.empty() && std::bernoulli_distribution(0.25)(rng)) {
                const auto at = live.begin() + std::uniform_int_distribution<long>(0, live.size() - 1)(rng);
                batch += "link del " + pairName(*at, 'a') + "\n";
                live.erase(at);
            } else {
                batch += "link add " + pairName(nextId, 'a') + " type veth peer name " +
                         pairName(nextId, 'b') + "\n";
                live.push_back(nextId++);
            }
            ++changes;
        }
        std::shuffle(live.begin(), live.end(), rng);
        for (int id : live) {
            batch += "link del " + pairName(id, 'a') + "\n";
            ++changes;
        }
        return batch;
    }
};

// Runs ip -batch on the commands in the background; returns its pid.
pid_t startBatch(const std::string &commands, const std::string &path)
{
    std::ofstream(path) << commands;
    const char *argv[] = {"ip", "-batch", path.c_str(), nullptr};
    pid_t pid = -1;
    if (::posix_spawnp(&pid, "ip", nullptr, nullptr, const_cast<char **>(argv), environ) != 0)
        return -1;
    return pid;
}

struct Figures {
    long readings = 0, empty = 0, largest = 0;
};

// Checks that a reading is whole: known names, each once, every pair with
// both ends, indices ascending and each always with the same name, counters
// of links that never carried a frame at zero.
void checkReading(const TMIBIfArray &table, int nextId, std::map<DWORD, std::string> &names, Figures &figures)
{
    ++figures.readings;
    if (table.empty()) {
        ++figures.empty;
        return;
    }
    figures.largest = std::max<long>(figures.largest, static_cast<long>(table.size()));
    ASSERT_LE(table.size(), 1u + 2 * maxPairs);
    std::set<std::string> seen;
    DWORD lastIndex = 0;
    for (const MIB_IFROW &row : table) {
        const auto *descr = reinterpret_cast<const char *>(row.bDescr);
        const std::size_t len = strnlen(descr, sizeof row.bDescr);
        ASSERT_LT(len, sizeof row.bDescr) << "a description without its NUL";
        ASSERT_EQ(row.dwDescrLen, len);
        const std::string name(descr, len);
        ASSERT_GT(row.dwIndex, lastIndex) << "rows out of index order at " << name;
        lastIndex = row.dwIndex;
        ASSERT_TRUE(seen.insert(name).second) << name << " twice in one reading";
        const auto [known, added] = names.emplace(row.dwIndex, name);
        ASSERT_EQ(known->second, name) << "index " << row.dwIndex << " changed its name";
        if (name == "lo")
            continue;
        int id = -1;
        char end = 0;
        ASSERT_EQ(std::sscanf(name.c_str(), "ch%d%c", &id, &end), 2) << "unknown interface " << name;
        ASSERT_TRUE(id >= 0 && id < nextId && (end == 'a' || end == 'b')) << "unknown interface " << name;
        ASSERT_EQ(row.dwInUcastPkts, 0u) << name;
        ASSERT_EQ(row.dwOutUcastPkts, 0u) << name;
        ASSERT_EQ(row.dwInOctets, 0u) << name;
    }
    for (const std::string &name : seen) {
        if (name == "lo")
            continue;
        std::string peer = name;
        peer.back() = peer.back() == 'a' ? 'b' : 'a';
        ASSERT_TRUE(seen.count(peer)) << name << " without its peer " << peer;
    }
}

// Reads in a loop until ip has run the round's commands.
void readDuringRound(Churn &churn, std::map<DWORD, std::string> &names, Figures &figures)
{
    char path[] = "/tmp/zelvo-churn-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const pid_t ip = startBatch(churn.round(), path);
    ASSERT_GT(ip, 0) << "cannot start ip";
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(ip, &status, WNOHANG);
        TMIBIfArray table;
        ReadInterfaceTable(table);
        checkReading(table, churn.nextId, names, figures);
        if (testing::Test::HasFatalFailure()) {
            ::kill(ip, SIGKILL);
            ::waitpid(ip, &status, 0);
            break;
        }
        if (done == ip)
            break;
    }
    ::unlink(path);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "ip -batch failed";
}

} // namespace

TEST(Churn, ReadingsStayWholeWhileVethPairsComeAndGo)
{
    runInOwnNetns([] {
        if (std::system("command -v ip >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "iproute2's ip is not installed";
        const auto seed = std::random_device{}();
        SCOPED_TRACE("seed " + std::to_string(seed));
        Churn churn{std::mt19937(seed)};
        std::map<DWORD, std::string> names;
        Figures figures;

        // The first round opens the reader's sockets and grows its buffers
        // to the largest table; the later ones must not add to either.
        readDuringRound(churn, names, figures);
        if (testing::Test::HasFatalFailure())
            return;
        const int descriptors = openDescriptors();
        const long resident = residentBytes();
        for (int round = 0; round < 2 && !testing::Test::HasFatalFailure(); ++round)
            readDuringRound(churn, names, figures);
        if (testing::Test::HasFatalFailure())
            return;
        TMIBIfArray last;
        ReadInterfaceTable(last);
        EXPECT_EQ(last.size(), 1u) << "only lo is left";

        EXPECT_EQ(openDescriptors(), descriptors) << "descriptors leaked";
        const long grown = residentBytes() - resident;
        if (!sanitized) {
            EXPECT_LE(grown, 1l << 20) << "resident size grew while reading";
        }
        EXPECT_GT(figures.readings - figures.empty, 0);
        std::printf(
            "churn: %d changes, %ld readings (%ld empty), at most %ld interfaces, resident %+ld bytes\n",
            churn.changes, figures.readings, figures.empty, figures.largest, grown);
    });
}
