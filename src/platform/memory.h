#pragma once

#include <cstddef>

// Gives the system back the whole pages inside `bytes` from `begin`, of memory that the process allocated for itself:
// they cost nothing until they are next written, and read as zeros until then. The memory stays allocated.
void GiveBackPages(void* begin, std::size_t bytes);

// Has the threads share a few heaps. Left to itself the allocator gives each thread that allocates while another does
// a heap of its own, up to eight a core, and each heap keeps much of what was freed in it for the rest of the run.
// Called first thing, before any thread starts.
void ShareHeapsAmongThreads();

// Gives the system back the free pages of every heap, which the allocator keeps for the next allocations otherwise.
void GiveBackFreeHeap();
