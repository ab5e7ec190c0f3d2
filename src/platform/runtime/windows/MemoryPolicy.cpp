#include "platform/runtime/MemoryPolicy.h"

// The Windows heap keeps freed blocks of this size for reuse by itself.
void keepFreedMemory() {}

// Large pages need a privilege the program does not ask for.
void adviseHugePages(void *, std::size_t) {}
