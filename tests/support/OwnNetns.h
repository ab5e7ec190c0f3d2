#pragma once
// Runs a piece of a test in a forked child that has moved into a network
// namespace of its own, so that it can make links and send frames without
// touching the machine's network, while this process keeps its namespace.
// Failures and skips recorded in the child are reported by the calling test.

#include <functional>
#include <string>

void runInOwnNetns(const std::function<void()> &body);

// In the child: runs a shell command and records a failure when it fails.
void shell(const std::string &command);

// In the child: writes text to a file, for /proc/sys settings; false when the
// file cannot be written.
bool writeFile(const std::string &path, const std::string &text);
