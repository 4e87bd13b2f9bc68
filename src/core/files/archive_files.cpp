#include "core/files/archive_files.h"

#include "core/files/folders.h"
#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/text.h"

#include <algorithm>
#include <utility>

namespace fs = std::filesystem;

namespace {

std::string ArchiveFolder(std::string_view folder)
{
    return folder.empty() ? GetParamsFolder() : MakeParamsFilePath(folder);
}

std::string Suffix(std::string_view extension)
{
    return extension.empty() ? "" : "." + std::string(extension);
}

// Space that cannot be measured is no reason to delete anything.
bool IsShortOfSpace(const fs::path& folder, int minFreePercent, int minFreeMegabytes)
{
    const auto space = QueryDiskSpace(folder);
    if (!space || space->total == 0)
        return false;
    return std::cmp_less_equal(space->available >> 20, minFreeMegabytes) ||
           100.0 * double(space->available) / double(space->total) <= minFreePercent;
}

} // namespace

std::string MakeArchiveFileName(std::string_view folder, std::string_view prefix, std::string_view extension,
                                int maxCount, int minFreePercent, int minFreeMegabytes)
{
    const std::string name = std::string(prefix) + FormatTime("%Y-%m-%d__%H-%M-%S", Clock::Local().fields);
    const std::string stored = ArchiveFolder(folder);
    const fs::path place = ResolvePath(stored);
    std::error_code ignored; // the caller finds out when it creates the file
    fs::create_directories(place, ignored);

    const auto names = ListArchiveFiles(folder, prefix, extension);
    for (std::size_t oldest = 0; oldest + 1 < names.size(); ++oldest) {
        const bool tooMany = std::cmp_greater(names.size() - oldest, maxCount);
        if (!tooMany && !IsShortOfSpace(place, minFreePercent, minFreeMegabytes))
            break;
        fs::remove(place / ToUtf8(names[oldest]), ignored);
    }

    return MakeFolderFilePath(stored, name, Suffix(extension));
}

std::vector<std::string> ListArchiveFiles(std::string_view folder, std::string_view prefix, std::string_view extension)
{
    const std::string suffix = Suffix(extension);
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(ResolvePath(ArchiveFolder(folder)), error), end; entry != end;
         entry.increment(error)) {
        std::string name = FromUtf8(entry->path().filename().native());
        if (StartsWithNoCase(name, prefix) && EndsWithNoCase(name, suffix) && entry->is_regular_file(error))
            names.push_back(std::move(name));
    }
    std::ranges::sort(names, LessNoCase());
    return names;
}
