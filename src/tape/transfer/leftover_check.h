#pragma once

// What a transfer that was cut off, by a kill or a power cut, left in its destination folder, set right before another
// transfer goes there: record files under their temporary names first, then the navigation lists that name them.

#include "storage/formats/record_files.h"
#include "tape/transfer/navigation_repair.h"

#include <string>
#include <system_error>
#include <vector>

struct FolderLeftovers {
    std::vector<InterruptedWrite> records;
    std::vector<NavigationListSetRight> lists;
    std::error_code unread; // the folder could not be read to its end: what the rest holds is not set right
};

// Reads the records of the folder where a list is unfinished: a caller with a window runs it off the window's thread.
FolderLeftovers SetLeftoversRight(const std::string& folder);

// What the operator is told of it; empty when the folder held nothing to set right.
std::string DescribeLeftovers(const std::string& folder, const FolderLeftovers& leftovers);
