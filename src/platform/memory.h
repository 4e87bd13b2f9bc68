#pragma once

#include <cstddef>

// Gives the system back the whole pages inside `bytes` from `begin`, of memory that the process allocated for itself:
// they cost nothing until they are next written, and read as zeros until then. The memory stays allocated.
void GiveBackPages(void* begin, std::size_t bytes);
