#pragma once

#include <filesystem>
#include <string_view>

// Whether some line of a script begins with these two words, separated by blanks or tabs, exactly as given: the test
// selection tells scripts of a kind apart by lines such as "DRIVE OUT". False for a file that cannot be read.
bool ScriptHasLine(const std::filesystem::path& path, std::string_view first, std::string_view second);
