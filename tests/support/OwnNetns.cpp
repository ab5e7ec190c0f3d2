/*
 * Forks a child that enters a new network namespace, runs the body there and sends its failures
 * and skips through a pipe, each as a fixed Record followed by the file name and message bytes.
 * The parent reads the pipe to its end, reaps the child and then replays the records as its own
 * results. Ordinary variables the body changes keep their old values in the parent.
 */
#include "support/OwnNetns.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One test part result as it travels through the pipe.
struct Record {
    char kind = 0; // 'F' failure, 'S' skip
    std::int32_t line = 0;
    std::uint32_t fileLen = 0;
    std::uint32_t messageLen = 0;
};

void writeAll(int fd, const void *data, std::size_t size)
{
    const auto *p = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Sends every failure and skip the child records to the parent.
class Forwarder : public testing::EmptyTestEventListener {
public:
    explicit Forwarder(int fd) : m_fd(fd) {}

    void OnTestPartResult(const testing::TestPartResult &result) override
    {
        if (result.type() == testing::TestPartResult::kSuccess)
            return;
        const std::string file = result.file_name() ? result.file_name() : "";
        const std::string message = result.message();
        Record record;
        record.kind = result.skipped() ? 'S' : 'F';
        record.line = result.line_number();
        record.fileLen = static_cast<std::uint32_t>(file.size());
        record.messageLen = static_cast<std::uint32_t>(message.size());
        // The raw struct can cross the pipe because both ends are the same forked program.
        writeAll(m_fd, &record, sizeof record);
        writeAll(m_fd, file.data(), file.size());
        writeAll(m_fd, message.data(), message.size());
    }

private:
    int m_fd;
};

[[noreturn]] void runChild(int fd, const std::function<void()> &body)
{
    testing::UnitTest::GetInstance()->listeners().Append(new Forwarder(fd));
    if (::unshare(CLONE_NEWNET) != 0) {
        const int error = errno;
        // GTEST_SKIP returns from the function it stands in; the lambda confines that return, so
        // the child still reaches the flushes and the exit below.
        [&] { GTEST_SKIP() << "cannot make a network namespace: " << std::strerror(error); }();
    } else {
        body();
    }
    // _exit does not flush stdio, so buffered output would be lost without this.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(0);
}

std::string readAll(int fd)
{
    std::string data;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return data;
        data.append(buffer, static_cast<std::size_t>(n));
    }
}

// Replays the child's failures here; returns the reason when it skipped.
std::optional<std::string> replay(const std::string &data)
{
    std::optional<std::string> skipped;
    std::size_t at = 0;
    Record record;
    while (data.size() - at >= sizeof record) {
        std::memcpy(&record, data.data() + at, sizeof record);
        at += sizeof record;
        // A child that died while writing leaves a cut record, which ends the replay. The sum is
        // taken in size_t so that it cannot wrap at 32 bits.
        if (data.size() - at < std::size_t{record.fileLen} + record.messageLen)
            break;
        const std::string file = data.substr(at, record.fileLen);
        const std::string message = data.substr(at + record.fileLen, record.messageLen);
        at += record.fileLen + record.messageLen;
        if (record.kind == 'S') {
            skipped = message;
        } else {
            ADD_FAILURE_AT(file.c_str(), record.line) << "in the namespace: " << message;
        }
    }
    return skipped;
}

} // namespace

void runInOwnNetns(const std::function<void()> &body)
{
    int fds[2];
    // Close-on-exec keeps commands started by the body from holding the write end open, which
    // would delay the end of file the parent waits for.
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0) << std::strerror(errno);
    // Text still buffered at the fork would be copied into the child and printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0) << std::strerror(errno);
    if (pid == 0) {
        ::close(fds[0]);
        runChild(fds[1], body);
    }
    ::close(fds[1]);
    // Read before waiting: a child blocked on a full pipe would never exit. End of file comes only
    // once the parent's own write end is closed too.
    const std::string data = readAll(fds[0]);
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Recorded failures leave the exit status at 0, so another status means a crash or an early
    // exit.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the namespace's child ended abnormally";
    if (const auto skipped = replay(data))
        GTEST_SKIP() << *skipped;
}

void shell(const std::string &command)
{
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << "command failed: " << command;
}

bool writeFile(const std::string &path, const std::string &text)
{
    std::ofstream file(path);
    file << text;
    // Flushing makes a refused write show in the stream's state before it is returned.
    file.flush();
    return static_cast<bool>(file);
}
