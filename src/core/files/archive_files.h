#pragma once

// Folders of files that are named after the time of their creation: error logs, reports, screen captures.

#include <string>
#include <string_view>
#include <vector>

// The stored path for a new file, such as "...\Diagnostic\QV__Error__2026-12-31__23-59-59.log", in a folder of the
// parameters-and-settings folder, which is created when missing. First deletes the oldest files of that prefix and
// extension while there are more than maxCount or the free space is at or below a minimum; the newest always stays.
std::string MakeArchiveFileName(std::string_view folder, std::string_view prefix, std::string_view extension,
                                int maxCount, int minFreePercent = 0, int minFreeMegabytes = 0);

// Their names, oldest first.
std::vector<std::string> ListArchiveFiles(std::string_view folder, std::string_view prefix, std::string_view extension);
