#pragma once

#include <filesystem>

// Inverts the survey that the folder's tomvarinput describes, leaves the results and tomvar.msg beside it, and gives
// the program's exit code.
int RunTomvar(const std::filesystem::path& folder, bool usageWanted = false);
