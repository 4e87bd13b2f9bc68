#pragma once

// A board program that has the right form and no meaning. It takes every path of the upload: all four memories,
// chunks that compress and chunks that do not, a short last chunk and an empty section.

#include "sim/boards/board/loader.h"

namespace sim {

// The contents of the image file.
Bytes StandInProgram();

// Whether every section of it is in the board's memory, byte for byte.
bool HoldsStandInProgram(const Loader& loader);

} // namespace sim
