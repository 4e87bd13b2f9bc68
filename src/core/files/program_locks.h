#pragma once

// The names of the locks by which the controller and the tape program keep out of each other's way: they must not
// share the tape drives.

#include <string_view>

inline constexpr std::string_view kControllerLock = "controller";
// The tape program holds this while it runs.
inline constexpr std::string_view kTapeProgramLock = "tape";
