// Times one reading of the interface table (both GetIfTable calls, through
// ReadInterfaceTable) against one read-and-parse of /proc/net/dev, in the
// network namespace it runs in, alternating the two. Prints medians as
// "NAME: VALUE" lines; asserts nothing. Also times the two GetIfTable calls
// alone, into a buffer that is kept (also when every reading reads the link
// details again), and everything again with the allocator told to keep freed
// memory.
//
// Usage: zelvo_bench_iftable LINKS [ROUNDS]   (LINKS only labels the output)

#include "platform/iphlpapi/linux/IfTableSource.h"
#include "platform/runtime/MemoryPolicy.h"
#include "sampling/InterfaceReader.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One line of /proc/net/dev: the name and its 16 counters.
struct ProcNetDevRow {
    std::string name;
    std::array<std::uint64_t, 16> counters{};
};

std::vector<ProcNetDevRow> readProcNetDev()
{
    std::vector<ProcNetDevRow> rows;
    const int fd = ::open("/proc/net/dev", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return rows;
    std::string text;
    char buffer[64 * 1024];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);

    const char *p = text.c_str();
    for (int header = 0; header < 2 && (p = std::strchr(p, '\n')); ++header)
        ++p;
    while (p && *p) {
        const char *colon = std::strchr(p, ':');
        if (!colon)
            break;
        const char *nameStart = p;
        while (*nameStart == ' ')
            ++nameStart;
        ProcNetDevRow row;
        row.name.assign(nameStart, colon);
        char *end = const_cast<char *>(colon + 1);
        for (auto &counter : row.counters)
            counter = std::strtoull(end, &end, 10);
        rows.push_back(std::move(row));
        p = std::strchr(end, '\n');
        if (p)
            ++p;
    }
    return rows;
}

double microseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

template <class F> double timeOnce(F f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return microseconds(std::chrono::steady_clock::now() - start);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Medians {
    double iftable = 0;
    double procnetdev = 0;
    double getIfTable = 0;
    double withLinks = 0;
};

// Alternates the three measurements, in turn first, for the given rounds.
Medians measure(int rounds, std::size_t &rows, std::size_t &procRows)
{
    std::vector<double> iftable;
    std::vector<double> procnetdev;
    std::vector<double> getIfTable;
    std::vector<double> withLinks;
    std::vector<std::uint32_t> kept;
    // The links here are down, so with an age of 0 every reading of this
    // source reads the link details again, as after an announced change.
    IfTableSource everyTime(std::chrono::seconds(0));
    const auto readTable = [&] {
        iftable.push_back(timeOnce([&] {
            TMIBIfArray table;
            ReadInterfaceTable(table);
            rows = std::min(rows, table.size());
        }));
    };
    const auto readProc = [&] {
        procnetdev.push_back(timeOnce([&] { procRows = readProcNetDev().size(); }));
    };
    // The two calls alone, into a buffer kept from one reading to the next:
    // the reader's own allocations and copies left out.
    const auto callTwice = [&](std::vector<double> &times, auto getTable) {
        times.push_back(timeOnce([&] {
            DWORD size = 0;
            if (getTable(nullptr, &size) != ERROR_INSUFFICIENT_BUFFER)
                return;
            if (kept.size() * sizeof kept[0] < size)
                kept.resize(size / sizeof kept[0] + 1);
            getTable(reinterpret_cast<MIB_IFTABLE *>(kept.data()), &size);
        }));
    };
    const auto callGetIfTable = [&] {
        callTwice(getIfTable, [](MIB_IFTABLE *table, DWORD *size) { return GetIfTable(table, size, 0); });
    };
    const auto callEveryTime = [&] {
        callTwice(withLinks,
                  [&](MIB_IFTABLE *table, DWORD *size) { return everyTime.getIfTable(table, size); });
    };
    const std::function<void()> steps[] = {readTable, readProc, callGetIfTable, callEveryTime};
    constexpr int stepCount = std::size(steps);
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < stepCount; ++i)
            steps[(round + i) % stepCount]();
    }
    return {median(iftable), median(procnetdev), median(getIfTable), median(withLinks)};
}

double ratio(double a, double b)
{
    return b > 0 ? a / b : 0.0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s LINKS [ROUNDS]\n", argv[0]);
        return 2;
    }
    const char *links = argv[1];
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 201;

    std::size_t rows = 0;
    std::size_t procRows = 0;
    // The first reading also reads the names; later ones only the counters.
    const double cold = timeOnce([&] {
        TMIBIfArray table;
        ReadInterfaceTable(table);
        rows = table.size();
    });
    const Medians plain = measure(rounds, rows, procRows);

    // Then as the program runs: with freed memory kept for reuse.
    keepFreedMemory();
    const Medians kept = measure(rounds, rows, procRows);

    std::printf("rows at %s links: %zu\n", links, rows);
    std::printf("procnetdev rows at %s links: %zu\n", links, procRows);
    std::printf("iftable cold us at %s links: %.1f\n", links, cold);
    std::printf("iftable us at %s links: %.1f\n", links, plain.iftable);
    std::printf("procnetdev us at %s links: %.1f\n", links, plain.procnetdev);
    std::printf("iftable/procnetdev at %s links: %.2f\n", links, ratio(plain.iftable, plain.procnetdev));
    std::printf("getiftable us at %s links: %.1f\n", links, plain.getIfTable);
    std::printf("getiftable/procnetdev at %s links: %.2f\n", links,
                ratio(plain.getIfTable, plain.procnetdev));
    std::printf("getiftable with link details read us at %s links: %.1f\n", links, plain.withLinks);
    std::printf("iftable us with kept memory at %s links: %.1f\n", links, kept.iftable);
    std::printf("procnetdev us with kept memory at %s links: %.1f\n", links, kept.procnetdev);
    std::printf("iftable/procnetdev with kept memory at %s links: %.2f\n", links,
                ratio(kept.iftable, kept.procnetdev));
    return 0;
}
