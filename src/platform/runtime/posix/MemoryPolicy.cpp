/*
 * Tunes how the process gets and keeps memory through glibc's mallopt and Linux's madvise, both
 * used as hints whose results are ignored.
 */
#include "platform/runtime/MemoryPolicy.h"

#include <malloc.h>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <cstdint>

void keepFreedMemory()
{
    // glibc's thresholds; a C library without them keeps its own policy.
#ifdef M_MMAP_THRESHOLD
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

void adviseHugePages(void *buffer, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t Huge = 2 * 1024 * 1024;
    const auto start = reinterpret_cast<std::uintptr_t>(buffer);
    // Start rounds up and end down: 4 MB starting at address 3 MB advises only 4 to 6 MB.
    const std::uintptr_t first = (start + Huge - 1) & ~(Huge - 1), end = (start + bytes) & ~(Huge - 1);
    if (end > first)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
#else
    (void)buffer;
    (void)bytes;
#endif
}
