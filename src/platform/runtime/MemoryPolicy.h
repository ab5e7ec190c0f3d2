#pragma once
// Every reading of the interface table allocates and frees buffers of 860
// bytes per interface. With hundreds of links those are large enough that
// glibc would hand them back to the kernel each time and fault them in again
// on the next reading, which then costs several times the reading itself.
// Called once at start-up, before the first allocation worth keeping, this
// keeps freed memory in the process for reuse.
void keepFreedMemory();
