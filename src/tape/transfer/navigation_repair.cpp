#include "tape/transfer/navigation_repair.h"

#include "model/record/seis_data.h"
#include "platform/drives.h"
#include "platform/file.h"
#include "platform/text.h"
#include "storage/formats/record_files.h"
#include "tape/document/record_io.h"
#include "tape/transfer/navigation_list.h"
#include "tape/transfer/source_files.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>

namespace {

namespace fs = std::filesystem;

// A list of the folder, under its name or under its unfinished one.
struct FoundList {
    fs::path path;  // where it is now
    fs::path named; // "1.txt"
    bool unfinished = false;
};

std::optional<FoundList> AsList(const fs::path& path)
{
    const bool unfinished = UnfinishedListPath(path.parent_path() / path.stem()) == path;
    const fs::path named = unfinished ? path.parent_path() / path.stem() : path;
    const std::string title = named.stem().string();
    if (!EqualNoCase(named.extension().string(), ".txt") || title.empty() ||
        !std::ranges::all_of(title, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return FoundList{path, named, unfinished};
}

// The type of the records that a list names: that of the newest record file named after its first record.
std::optional<FileType> TypeOfListedRecords(const fs::path& folder, const std::string& title)
{
    std::optional<FileType> type;
    fs::file_time_type newest;
    for (const FileType candidate : {FileType::Seg2, FileType::SegD, FileType::SegY}) {
        std::error_code missing;
        const auto written = fs::last_write_time(folder / (title + std::string(FileExtension(candidate))), missing);
        if (!missing && (!type || written > newest)) {
            type = candidate;
            newest = written;
        }
    }
    return type;
}

// Each record of the files in their order, as a transfer reads them, until `visit` says no more. False when a record
// does not read.
bool ForEachRecord(const std::vector<SourceFile>& files, FileType type,
                   const std::function<bool(const CSeisData&, const SourceFile&)>& visit)
{
    CSeisData record;
    static_cast<void>(record.Create(16384, 120));
    const ReadOptions options = TapeReadOptions();
    for (const SourceFile& file : files) {
        record.m_fileType = type;
        record.m_SegY.headersFollow = true;
        record.m_SegY.readPosition = kSegYFirstRecordOffset;
        for (;;) {
            const IoStatus status = ReadFromDisk(record, file.path, options);
            if (status == kNoFurtherRecord)
                break; // the end of a SEG-Y file
            if (status != kIoOk)
                return false;
            // A SEG-2 file is numbered by its name alone.
            if (type == FileType::Seg2 && file.number >= 0)
                record.m_nFileNumber = file.number;
            if (!visit(record, file))
                return true;
            if (type != FileType::SegY)
                break;
        }
    }
    return true;
}

} // namespace

std::vector<NavigationListSetRight> SetNavigationListsRight(const std::string& folder, std::error_code& unread)
{
    const fs::path real = ResolvePath(folder);
    // The lists that were read are set right, each from a whole listing of its records.
    const FolderListing listing = ListFolder(real);
    unread = listing.Unread();
    std::vector<FoundList> lists;
    for (const fs::directory_entry& entry : listing.entries)
        if (std::optional<FoundList> list = AsList(entry.path()))
            lists.push_back(std::move(*list));
    std::set<int> listStarts;
    for (const FoundList& list : lists)
        listStarts.insert(std::atoi(list.named.stem().string().c_str()));

    std::vector<NavigationListSetRight> setRight;
    for (const FoundList& found : lists) {
        const std::string title = found.named.stem().string();
        const int first = std::atoi(title.c_str());
        const std::optional<FileType> type = TypeOfListedRecords(real, title);
        std::error_code unknown;
        const auto listWritten = fs::last_write_time(found.path, unknown);
        // An unfinished list is the transfer's own, also when none of its records reached the disk.
        const std::optional<std::string> text =
            (type || found.unfinished) && !unknown ? ReadTextFile(found.path) : std::nullopt;
        if (!text)
            continue; // no list of a transfer's records
        // A last line without its end was torn by the cut, and names no record.
        const std::string whole = text->substr(0, text->rfind('\n') + 1);
        NavigationList list;
        std::vector<std::size_t> lineEnds;
        std::vector<int> listed;
        for (std::size_t start = 0; start < whole.size();) {
            const std::size_t end = whole.find('\n', start) + 1;
            const std::string_view line = std::string_view(whole).substr(start, end - start);
            listed.push_back(std::atoi(std::string(line).c_str()));
            lineEnds.push_back(end);
            list.Follow(line);
            start = end;
        }

        // The transfer wrote its records in the folder's order, each before its line: its list names a run of them
        // that begins with the record that it is named after. A cut off transfer left the records after that run
        // unnamed, and wrote them after the run's last record (or, for a run not begun, after the list was made),
        // though maybe before that record's line, as the disk writes a record while the last one is listed. A record
        // written before, or the first of another list's run, belongs to no record of this list.
        SourceFiles files = type ? ListSourceFiles(folder, *type, 0, 0) : SourceFiles();
        if (files.error) {
            unread = files.error;
            continue;
        }
        std::size_t matched = 0;
        auto runWritten = listWritten;
        bool begun = false;
        std::string added;
        int addedRecords = 0;
        const bool read = ForEachRecord(
            files.files, type.value_or(FileType::Seg2), [&](const CSeisData& record, const SourceFile& file) {
                const int number = record.m_nFileNumber;
                begun = begun || number == first;
                if (!begun)
                    return true;
                std::error_code unknown;
                const auto written = fs::last_write_time(real / file.name, unknown);
                if (matched < listed.size() && listed[matched] == number) {
                    ++matched;
                    if (!unknown)
                        runWritten = written;
                    return true;
                }
                if (matched < listed.size() || (number != first && listStarts.contains(number)) || unknown ||
                    written < runWritten)
                    return false;
                added += list.Line(record);
                ++addedRecords;
                return true;
            });
        // A record that does not read is no reason to change a list under its name, nor is a list that names what the
        // folder does not hold as the transfer wrote it: somebody may have made it. An unfinished list is the
        // transfer's own, and keeps the lines of the records before those that did not reach the disk whole.
        if ((!read || matched < listed.size()) && !found.unfinished)
            continue;
        const std::string kept = whole.substr(0, matched > 0 ? lineEnds[matched - 1] : 0);
        // A list under its name is rewritten only for records that it lacks, which a torn line does not name.
        if (!found.unfinished && addedRecords == 0)
            continue;
        std::error_code error = ReplaceFile(found.path, AsBytes(kept + added));
        if (!error && found.unfinished)
            error = NameWholeList(found.named);
        setRight.push_back({found.named.filename().string(), static_cast<int>(matched) + addedRecords, error});
    }
    return setRight;
}

bool HoldsNavigationLists(const std::string& folder)
{
    const FolderListing listing = ListFolder(ResolvePath(folder));
    return std::ranges::any_of(listing.entries,
                               [](const fs::directory_entry& entry) { return AsList(entry.path()).has_value(); });
}

std::string DescribeNavigationListSetRight(const NavigationListSetRight& list)
{
    return list.error ? fmt::sprintf("%s: the navigation list, short of records here, could not be set right: %s",
                                     list.name, list.error.message())
                      : fmt::sprintf("%s: the navigation list, set right to name the %d records here", list.name,
                                     list.records);
}
