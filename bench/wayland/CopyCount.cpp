// Counts the large copies a process makes, for bench/wayland/run: loaded with
// LD_PRELOAD, every memcpy and memmove of at least COPYCOUNT_MIN bytes (1 MiB
// unless set) adds one call and its bytes to two counters in the file
// COPYCOUNT_FILE, which is mapped shared so that a reader sees them while the
// process runs (two 64-bit words: calls, bytes). The programs the process
// starts inherit it and count into the same file. Copies that a library makes
// with its own loops (pixman's blits) are not seen.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

using CopyFn = void *(*)(void *, const void *, size_t);

CopyFn realMemcpy, realMemmove;
uint64_t *counters;
size_t minBytes = 1 << 20;

// Before the real functions are found: a loop the compiler is told not to
// turn back into a call of memcpy.
void *slowMove(void *dest, const void *src, size_t n)
{
    auto *d = static_cast<volatile unsigned char *>(dest);
    const auto *s = static_cast<const volatile unsigned char *>(src);
    if (d < s)
        for (size_t i = 0; i < n; ++i)
            d[i] = s[i];
    else
        for (size_t i = n; i > 0; --i)
            d[i - 1] = s[i - 1];
    return dest;
}

__attribute__((constructor)) void init()
{
    realMemcpy = reinterpret_cast<CopyFn>(dlsym(RTLD_NEXT, "memcpy"));
    realMemmove = reinterpret_cast<CopyFn>(dlsym(RTLD_NEXT, "memmove"));
    const char *min = getenv("COPYCOUNT_MIN");
    if (min)
        minBytes = std::strtoul(min, nullptr, 10);
    const char *path = getenv("COPYCOUNT_FILE");
    if (!path)
        return;
    const int fd = open(path, O_RDWR | O_CREAT, 0644);
    if (fd < 0 || ftruncate(fd, 2 * sizeof(uint64_t)) != 0)
        return;
    void *map = mmap(nullptr, 2 * sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (map != MAP_FAILED)
        counters = static_cast<uint64_t *>(map);
}

void count(size_t n)
{
    if (counters && n >= minBytes) {
        __atomic_add_fetch(&counters[0], 1, __ATOMIC_RELAXED);
        __atomic_add_fetch(&counters[1], n, __ATOMIC_RELAXED);
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) void *memcpy(void *dest, const void *src, size_t n)
{
    count(n);
    return realMemcpy ? realMemcpy(dest, src, n) : slowMove(dest, src, n);
}

extern "C" __attribute__((visibility("default"))) void *memmove(void *dest, const void *src, size_t n)
{
    count(n);
    return realMemmove ? realMemmove(dest, src, n) : slowMove(dest, src, n);
}
