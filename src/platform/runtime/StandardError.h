#pragma once
// Holding back what the process writes to its standard error, descriptor 2,
// also what libraries below Qt write there themselves: while held it goes to
// a temporary file, and release() puts the real descriptor back, passing
// what was written on or dropping it. Through the descriptor calls that
// POSIX systems and the C run-time of Windows (MinGW-w64's <unistd.h>) share.

#include <cstdio>

class HeldStandardError {
public:
    // Nothing is held when no temporary file can be made.
    void hold();
    // Does nothing unless held.
    void release(bool passOn);

private:
    int m_real = -1;                // the real descriptor 2 while held
    std::FILE *m_written = nullptr; // what was written meanwhile
};
