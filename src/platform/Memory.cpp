#include "platform/Memory.h"

#include "platform/System.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib> // defines __GLIBC__ on glibc systems
#if defined(__linux__)
#include <sys/mman.h>
#endif
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void UseOneAllocatorArena() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}

void AdviseLargePages(void* data, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = (start + bytes) & ~(kLargePage - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void ReleaseFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

qint64 PictureMemoryBudget() {
    constexpr qint64 Most = qint64(2) << 30;
    const qint64 memory = hooks().physicalMemory ? hooks().physicalMemory() : 0;
    if (memory <= 0) return Most;
    return std::min(Most, memory / 4);
}

} // namespace platform
