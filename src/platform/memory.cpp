#include "platform/memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

void GiveBackPages(void* begin, std::size_t bytes)
{
    static const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    // Only the pages that lie wholly inside: the bytes about them may belong to someone else.
    const std::uintptr_t first = (start + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t end = (start + bytes) & ~(pageSize - 1);
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

void ShareHeapsAmongThreads()
{
    // The workers that a geophone fit starts, and the trace helpers, would each leave a heap of some 300 kB behind.
    mallopt(M_ARENA_MAX, 2);
}

void GiveBackFreeHeap()
{
    malloc_trim(0);
}
