#include "platform/runtime/MemoryPolicy.h"

#include <malloc.h>

void keepFreedMemory()
{
    // glibc's thresholds; a C library without them keeps its own policy.
#ifdef M_MMAP_THRESHOLD
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}
