#include "tape/transfer/navigation_repair.h"

#include "model/record/seis_data.h"
#include "platform/drives.h"
#include "platform/file.h"
#include "platform/text.h"
#include "storage/formats/record_files.h"
#include "tape/document/record_io.h"
#include "tape/transfer/file_transfer.h"
#include "tape/transfer/navigation_list.h"
#include "tape/transfer/source_files.h"

#include <fmt/printf.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

namespace {

namespace fs = std::filesystem;

constexpr FileType kRecordTypes[] = {FileType::Seg2, FileType::SegD, FileType::SegY};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The number that a title of digits alone states; nothing for another title, or one too large for a file number.
std::optional<int> NumberOfTitle(const std::string& title)
{
    if (title.empty() || !std::ranges::all_of(title, IsDigit))
        return std::nullopt;
    return ParseNumber<int>(title);
}

// A list of the folder, under its name or under its unfinished one.
struct FoundList {
    fs::path path;  // where it is now
    fs::path named; // "1.txt"
    int first = 0;  // the file number of the record that it is named after
    bool unfinished = false;
};

// A list is a file: a folder or a pipe under a list's name is none, and a pipe is not opened, which would wait for a
// writer.
std::optional<FoundList> AsList(const fs::directory_entry& entry)
{
    std::error_code unknown;
    if (!entry.is_regular_file(unknown))
        return std::nullopt;
    const fs::path& path = entry.path();
    const bool unfinished = UnfinishedListPath(path.parent_path() / path.stem()) == path;
    const fs::path named = unfinished ? path.parent_path() / path.stem() : path;
    if (!EqualNoCase(named.extension().string(), ".txt"))
        return std::nullopt;
    const std::optional<int> first = NumberOfTitle(named.stem().string());
    if (!first)
        return std::nullopt;
    return FoundList{path, named, *first, unfinished};
}

// A SEG-Y reel that the transfer, or the check before this one, left under its temporary name, with its records.
bool IsReelSetAside(const fs::path& path)
{
    return path.extension() == ".partial" &&
           EqualNoCase(path.stem().extension().string(), FileExtension(FileType::SegY));
}

// One record's line of a list, with the further sentences of its GPS string.
struct ListLine {
    std::string_view text;
    std::optional<int> number; // of the record that it names; nothing for text before the first record's line
};

// A record's line begins where a line begins as the writer begins one; the lines between, which begin with a further
// sentence of a GPS string, go on with it. The text ends with a line end.
std::vector<ListLine> RecordLines(std::string_view whole)
{
    std::vector<ListLine> lines;
    for (std::size_t start = 0; start < whole.size();) {
        const std::size_t end = whole.find('\n', start) + 1;
        const std::string_view physical = whole.substr(start, end - start);
        const std::optional<int> number = NavigationList::NumberOfLine(physical);
        if (number || lines.empty())
            lines.push_back({physical, number});
        else
            lines.back().text = std::string_view(lines.back().text.data(), lines.back().text.size() + physical.size());
        start = end;
    }
    return lines;
}

// The file numbers of a list's records: from the one that it is named after up to the first of the next list.
struct Run {
    int first = 0;
    int next = INT_MAX;

    bool Holds(int number) const { return number >= first && number < next; }
};

// The records of one format in the folder that lists' runs may hold, in the order in which a transfer writes them.
struct FolderRecords {
    std::vector<ListedRecord> records;
    // The file at which the reading ended, before the records from there on, which are not seen; and why.
    std::optional<int> stoppedAt;
    std::string stopped;
};

FolderRecords ReadRecords(const std::vector<SourceFile>& files, FileType type, const std::vector<Run>& runs)
{
    FolderRecords read;
    CSeisData record;
    if (!record.Create(16384, 120)) {
        read.stoppedAt = INT_MIN;
        read.stopped = "there is no memory to read its records";
        return read;
    }
    const ReadOptions options = TapeReadOptions();
    for (const SourceFile& file : files) {
        // A transfer names its files after their first records.
        if (std::ranges::none_of(runs, [&](const Run& run) { return run.Holds(file.number); }))
            continue;
        record.m_fileType = type;
        record.m_SegY.headersFollow = true;
        record.m_SegY.readPosition = kSegYFirstRecordOffset;
        for (;;) {
            const IoStatus status = ReadFromDisk(record, file.path, options);
            if (status == kNoFurtherRecord)
                break; // the end of a SEG-Y file
            if (status != kIoOk) {
                read.stoppedAt = file.number;
                read.stopped = fmt::sprintf("%s does not read: %s", file.name, StopReason(status));
                return read;
            }
            // A SEG-2 file is numbered by its name alone.
            if (type == FileType::Seg2)
                record.m_nFileNumber = file.number;
            read.records.push_back(ListedRecord::Of(record));
            if (type != FileType::SegY)
                break;
        }
    }
    return read;
}

// An unfinished list, as it was found, and what it is to name.
struct UnfinishedList {
    const FoundList* found = nullptr;
    std::string text; // its whole lines
    std::vector<ListLine> lines;
    Run run;
    std::optional<FileType> type; // of its records; nothing for a list that names none, and loses nothing when named
};

NavigationListSetRight LeftAsItIs(const UnfinishedList& list, std::string why)
{
    return {.name = list.found->path.filename().string(),
            .records = static_cast<int>(list.lines.size()),
            .unseen = std::move(why)};
}

NavigationListSetRight Rewrite(const UnfinishedList& list, const std::string& text, int records)
{
    std::error_code error = ReplaceFile(list.found->path, AsBytes(text));
    if (!error)
        error = NameWholeList(list.found->named);
    return {.name = list.found->named.filename().string(), .records = records, .error = error};
}

// The list gets the lines of its run of records, which the transfer wrote each before its line: those that it holds
// and, after them, those of the records that the cut left without one.
NavigationListSetRight SetRight(const UnfinishedList& list, const FolderRecords& folder)
{
    const std::vector<ListedRecord>& records = folder.records;
    const auto begin = std::ranges::find(records, list.found->first, &ListedRecord::number);
    const auto end =
        std::find_if(begin, records.end(), [&](const ListedRecord& record) { return !list.run.Holds(record.number); });
    // The run goes on past what could be read.
    if (folder.stoppedAt && *folder.stoppedAt < list.run.next)
        return LeftAsItIs(list, folder.stopped);
    if (begin == end)
        return LeftAsItIs(list, "the record that it is named after is not here");

    NavigationList lines;
    const auto names = [](const ListLine& line, const ListedRecord& record) {
        return line.number == record.number && line.text.starts_with(NavigationList::LineStart(record));
    };
    std::size_t matched = 0;
    while (matched < list.lines.size() && begin + static_cast<std::ptrdiff_t>(matched) < end &&
           names(list.lines[matched], begin[static_cast<std::ptrdiff_t>(matched)]))
        ++matched;
    const auto unlisted = begin + static_cast<std::ptrdiff_t>(matched);
    // Lines after the last record of the folder name records that the cut kept off the disk; others name what the
    // transfer did not write.
    if (matched < list.lines.size() && (unlisted != end || end != records.end()))
        return LeftAsItIs(list, "its lines do not name the records here in their order");

    std::string text;
    for (std::size_t line = 0; line < matched; ++line) {
        std::string_view listed = list.lines[line].text;
        // A cut between two sentences of the last line's GPS string leaves the line without the later ones, which its
        // record gives back where its format keeps the string.
        std::string fromRecord;
        if (line + 1 == matched) {
            fromRecord = lines.Line(begin[static_cast<std::ptrdiff_t>(line)]);
            if (fromRecord.size() > listed.size() && fromRecord.starts_with(listed))
                listed = fromRecord;
        }
        lines.Follow(listed);
        text += listed;
    }
    for (auto record = unlisted; record != end; ++record)
        text += lines.Line(*record);
    return Rewrite(list, text, static_cast<int>(end - begin));
}

} // namespace

std::vector<NavigationListSetRight> SetNavigationListsRight(const std::string& folder, std::error_code& unread)
{
    const fs::path real = ResolvePath(folder);
    // A listing cut short may hide the records of any list.
    const FolderListing listing = ListFolder(real);
    unread = listing.Unread();
    if (unread)
        return {};
    std::vector<FoundList> found;
    std::set<int> starts;
    std::vector<fs::path> reelsAside;
    std::map<int, std::set<FileType>> titled; // the formats of the record files named after each number
    for (const fs::directory_entry& entry : listing.entries) {
        const fs::path& path = entry.path();
        if (std::optional<FoundList> list = AsList(entry)) {
            starts.insert(list->first);
            found.push_back(std::move(*list));
        } else if (IsReelSetAside(path)) {
            reelsAside.push_back(path.filename());
        } else if (const std::optional<int> number = NumberOfTitle(path.stem().string())) {
            for (const FileType type : kRecordTypes)
                if (EqualNoCase(path.extension().string(), FileExtension(type)))
                    titled[*number].insert(type);
        }
    }

    // Which records each unfinished list names, and what keeps a list from being set right; a list under its name
    // was named whole by its transfer.
    std::vector<std::optional<NavigationListSetRight>> done(found.size());
    std::vector<UnfinishedList> lists(found.size());
    std::map<FileType, std::vector<Run>> runs;
    for (std::size_t index = 0; index < found.size(); ++index) {
        const FoundList& list = found[index];
        if (!list.unfinished)
            continue;
        UnfinishedList& unfinished = lists[index];
        unfinished.found = &list;
        const std::optional<std::string> text = ReadTextFile(list.path);
        if (!text) {
            done[index] = LeftAsItIs(unfinished, "it cannot be read");
            continue;
        }
        // A last line without its end was torn by the cut, and names no record.
        unfinished.text = text->substr(0, text->rfind('\n') + 1);
        unfinished.lines = RecordLines(unfinished.text);
        const auto next = starts.upper_bound(list.first);
        unfinished.run = {list.first, next == starts.end() ? INT_MAX : *next};
        // A reel is named after its first record.
        const auto aside = std::ranges::find_if(reelsAside, [&](const fs::path& reel) {
            const int number = NumberInTitle(reel.string());
            return unfinished.run.Holds(number);
        });
        const std::set<FileType>& types = titled[list.first];
        if (aside != reelsAside.end())
            done[index] = LeftAsItIs(unfinished, "its records are in " + aside->string());
        else if (types.empty() && !unfinished.lines.empty())
            done[index] = LeftAsItIs(unfinished, "its records are not in this folder");
        else if (types.size() > 1)
            done[index] = LeftAsItIs(unfinished, "records of more than one format are named after its first");
        if (done[index] || types.empty())
            continue;
        unfinished.type = *types.begin();
        runs[*unfinished.type].push_back(unfinished.run);
    }

    // Each record of their runs is read once, for all the lists of its format.
    std::map<FileType, FolderRecords> records;
    for (const auto& [type, ofLists] : runs) {
        const SourceFiles files = ListSourceFiles(folder, type, std::ranges::min(ofLists, {}, &Run::first).first, 0);
        if (files.error) {
            unread = files.error;
            return {};
        }
        records[type] = ReadRecords(files.files, type, ofLists);
    }
    std::vector<NavigationListSetRight> setRight;
    for (std::size_t index = 0; index < found.size(); ++index) {
        const UnfinishedList& list = lists[index];
        if (!done[index] && list.found)
            done[index] = list.type ? SetRight(list, records[*list.type]) : Rewrite(list, "", 0);
        if (done[index])
            setRight.push_back(std::move(*done[index]));
    }
    return setRight;
}

bool HoldsUnfinishedLists(const std::string& folder)
{
    const FolderListing listing = ListFolder(ResolvePath(folder));
    return std::ranges::any_of(listing.entries, [](const fs::directory_entry& entry) {
        const std::optional<FoundList> list = AsList(entry);
        return list && list->unfinished;
    });
}

std::string DescribeNavigationListSetRight(const NavigationListSetRight& list)
{
    if (!list.unseen.empty())
        return fmt::sprintf("%s: the navigation list, left unfinished as it is: %s", list.name, list.unseen);
    return list.error ? fmt::sprintf("%s: the navigation list, short of records here, could not be set right: %s",
                                     list.name, list.error.message())
                      : fmt::sprintf("%s: the navigation list, set right to name the %d records here", list.name,
                                     list.records);
}
