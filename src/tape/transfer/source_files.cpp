#include "tape/transfer/source_files.h"

#include "platform/drives.h"
#include "platform/file.h"
#include "platform/text.h"
#include "storage/formats/record_files.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <tuple>

int NumberInTitle(const std::string& name)
{
    const std::string title = std::filesystem::path(name).stem().string();
    const auto digit = std::ranges::find_if(title, [](unsigned char c) { return std::isdigit(c) != 0; });
    if (digit == title.end())
        return -1;
    return LeadingInt(std::string_view(&*digit, static_cast<std::size_t>(title.end() - digit)));
}

SourceFiles ListSourceFiles(const std::string& folder, FileType type, int first, int last)
{
    const FolderListing listing = ListFolder(ResolvePath(folder));
    SourceFiles source{.error = listing.error};
    std::vector<SourceFile>& files = source.files;
    const std::string extension = std::string(FileExtension(type));
    std::error_code unknown;
    for (const std::filesystem::directory_entry& entry : listing.entries) {
        if (!entry.is_regular_file(unknown))
            continue;
        const std::string name = entry.path().filename().string();
        if (!EqualNoCase(entry.path().extension().string(), extension))
            continue;
        const int number = NumberInTitle(name);
        if (number >= 0 && (number < first || (last > 0 && number > last)))
            continue;
        std::string stored = folder;
        if (!stored.empty() && stored.back() != '\\' && stored.back() != '/')
            stored += '\\';
        files.push_back({stored + name, name, number});
    }
    // Numbered files first, by number; then the others.
    std::ranges::sort(files, [](const SourceFile& a, const SourceFile& b) {
        const auto key = [](const SourceFile& file) {
            return std::tuple(file.number < 0, file.number < 0 ? INT_MAX : file.number, file.name);
        };
        return key(a) < key(b);
    });
    return source;
}
