#include "platform/runtime/MemoryPolicy.h"

// The Windows heap keeps freed blocks of this size for reuse by itself.
void keepFreedMemory() {}
