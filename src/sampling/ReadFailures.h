#pragma once
// Failures that the monitor survives leave a trace. Each is counted by kind
// and handed, with the call that failed and its error code, to a report; the
// window's report writes to the logging category "zelvo.sampling": the first
// failure of each kind as a warning, every later one as a debug line, which
// is off unless QT_LOGGING_RULES turns it on ("zelvo.sampling.debug=true").

#include <array>
#include <cstdint>
#include <functional>
#include <string>

enum class ReadFailure {
    SizeCall, // GetIfTable did not give the table's size
    RowsCall, // GetIfTable did not give the rows
    RowCount, // the rows it gave do not fit the size it gave
    Tick,     // the tick failed after the reading (the table was reset)
};
constexpr std::size_t ReadFailureKinds = 4;

struct FailureReport {
    ReadFailure kind;
    std::string call;    // what failed, with its arguments where they tell
    long long code;      // the error code or the figure that was wrong
    std::uint64_t count; // failures of this kind so far, this one included
};

class ReadFailures {
public:
    using Report = std::function<void(const FailureReport &)>;

    explicit ReadFailures(Report report = {}) : m_report(std::move(report)) {}

    void failed(ReadFailure kind, std::string call, long long code);

private:
    Report m_report;
    std::array<std::uint64_t, ReadFailureKinds> m_counts{};
};
