#pragma once

#include <cstddef>
// Every reading of the interface table allocates and frees buffers of 860
// bytes per interface. With hundreds of links those are large enough that
// glibc would hand them back to the kernel each time and fault them in again
// on the next reading, which then costs several times the reading itself.
// Called once at start-up, before the first allocation worth keeping, this
// keeps freed memory in the process for reuse.
void keepFreedMemory();

// Asks that a large buffer about to be written in full be backed by huge
// pages where the system offers them: a fault per 2 MB instead of per 4 kB,
// which on a virtual machine is most of what writing fresh memory costs. Only
// the whole pages inside the buffer are advised; elsewhere it does nothing.
void adviseHugePages(void *buffer, std::size_t bytes);
