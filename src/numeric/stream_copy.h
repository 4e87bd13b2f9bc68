#pragma once

#include <span>

// Copies `from` to the start of `to`, which holds at least as many, with stores that go past the cache to memory. A
// copy larger than the cache gains by it: an ordinary store first reads the line that it overwrites, a third of the
// traffic, and pushes out what the cache held for nothing that stays. The samples are in memory, to every thread,
// when it returns. A small copy that is read again soon is better done by memcpy.
void StreamCopy(std::span<float> to, std::span<const float> from);
