#pragma once

#include "sim/boards/board_system.h"

namespace sim {

// Runs one line of the control language, which docs/simulator.md lists, and gives the answer to a question. Throws
// std::invalid_argument, with a text for the user, when it is refused.
std::string RunControlCommand(BoardSystem& system, std::string_view text);

} // namespace sim
