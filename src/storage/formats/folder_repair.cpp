#include "storage/formats/folder_repair.h"

#include "platform/drives.h"
#include "platform/file.h"
#include "platform/text.h"
#include "storage/formats/disk_names.h"
#include "storage/formats/file_blocks.h"
#include "storage/formats/reading.h"
#include "storage/formats/record_files.h"
#include "storage/formats/segy/segy.h"

#include <fcntl.h>
#include <fmt/printf.h>
#include <stdio.h>

#include <algorithm>
#include <array>

namespace fs = std::filesystem;

namespace {

using Outcome = SegYCutBack::Outcome;

std::error_code ErrorOf(IoStatus status)
{
    return {static_cast<int>(status), std::generic_category()};
}

// What the headers of a SEG-Y file say of its records, all of one length.
struct SegYRecordLayout {
    std::uint64_t recordBytes = 0;
    std::uint64_t wholeRecords = 0;
};

// Nothing in `layout` when the headers are cut short or cannot state a record's length; a failure only when the file
// could not be read.
IoStatus ReadRecordLayout(FileBlocks& file, std::optional<SegYRecordLayout>& layout)
{
    Bytes header(SegY::kBinaryHeaderSize);
    if (!file.Seek(SegY::kTextHeaderSize))
        return file.Failure();
    if (const IoStatus read = ReadWholeBlock(file, header); read != kIoOk)
        return read == kBadFormat ? kIoOk : read;
    const auto stated = ParseSegYBinaryHeader(header);
    if (!stated || stated->traces <= 0 || stated->samples <= 0)
        return kIoOk;
    const std::uint64_t recordBytes = stated->traces * SegY::TraceBlockSize(stated->samples);
    const std::uint64_t size = file.Size();
    const std::uint64_t first = kSegYFirstRecordOffset;
    layout = SegYRecordLayout{recordBytes, size < first ? 0 : (size - first) / recordBytes};
    return kIoOk;
}

// The field record number of a whole record, from its first trace header.
IoStatus ReadFileNumber(FileBlocks& file, const SegYRecordLayout& layout, std::uint64_t record,
                        std::optional<int>& number)
{
    Bytes trace(SegY::kTraceHeaderSize);
    if (!file.Seek(kSegYFirstRecordOffset + record * layout.recordBytes))
        return file.Failure();
    if (const IoStatus read = ReadWholeBlock(file, trace); read != kIoOk)
        return read;
    number = FileNumberOfTrace(trace);
    return kIoOk;
}

IoStatus ReadLastFileNumber(FileBlocks& file, const SegYRecordLayout& layout, std::optional<int>& number)
{
    return ReadFileNumber(file, layout, layout.wholeRecords - 1, number);
}

// The numbers of the first and the last record of the SEG-Y file that was written to last; nothing when there is
// none, or it cannot be read.
struct NumberRun {
    int first = 0;
    int last = 0;
};
std::optional<NumberRun> RecordsOfNewestSegYFile(const fs::path& folder)
{
    std::optional<fs::path> newest;
    fs::file_time_type newestTime;
    std::error_code unknown;
    for (const fs::directory_entry& entry : ListFolder(folder).entries) {
        if (!entry.is_regular_file(unknown) ||
            !EqualNoCase(entry.path().extension().string(), FileExtension(FileType::SegY)))
            continue;
        const fs::file_time_type time = entry.last_write_time(unknown);
        if (!unknown && (!newest || time > newestTime)) {
            newest = entry.path();
            newestTime = time;
        }
    }
    if (!newest)
        return std::nullopt;
    FileBlocks file(*newest, File::Mode::Read);
    std::optional<SegYRecordLayout> layout;
    std::optional<int> first;
    std::optional<int> last;
    if (!file || ReadRecordLayout(file, layout) != kIoOk || !layout || layout->wholeRecords == 0 ||
        ReadFileNumber(file, *layout, 0, first) != kIoOk || ReadLastFileNumber(file, *layout, last) != kIoOk ||
        !first || !last)
        return std::nullopt;
    return NumberRun{std::min(*first, *last), std::max(*first, *last)};
}

bool HoldsFileNumbered(const fs::path& folder, int number)
{
    std::error_code unknown;
    return std::ranges::any_of(std::array{FileType::Seg2, FileType::SegD, FileType::SegY}, [&](FileType type) {
        return fs::exists(folder / (std::to_string(number) + std::string(FileExtension(type))), unknown);
    });
}

} // namespace

SegYCutBack CutBackToWholeSegYRecords(const fs::path& path)
{
    FileBlocks file(path, File::Mode::Update);
    if (!file)
        return {.outcome = Outcome::Unreadable, .error = file.Error()};
    std::optional<SegYRecordLayout> layout;
    if (const IoStatus read = ReadRecordLayout(file, layout); read != kIoOk)
        return {.outcome = Outcome::Unreadable, .error = ErrorOf(read)};
    if (!layout || layout->wholeRecords == 0)
        return {};

    SegYCutBack found{.outcome = Outcome::CutBack, .wholeRecords = static_cast<int>(layout->wholeRecords)};
    if (const IoStatus read = ReadLastFileNumber(file, *layout, found.lastFileNumber); read != kIoOk)
        return {.outcome = Outcome::Unreadable, .error = ErrorOf(read)};
    if (!file.Resize(kSegYFirstRecordOffset + layout->wholeRecords * layout->recordBytes) || !file.Sync()) {
        found.outcome = Outcome::NotCutBack;
        found.error = file.Error();
    }
    return found;
}

std::vector<InterruptedWrite> RecoverInterruptedWrites(std::string_view folder, const FormatProfile& profile,
                                                       std::error_code& unread)
{
    const fs::path real = ResolvePath(folder);
    // The check runs at a start, which a folder that cannot be read must not end: what was read is set right.
    const FolderListing listing = ListFolder(real);
    unread = listing.Unread();
    std::vector<fs::path> left;
    std::error_code unknown;
    for (const fs::directory_entry& entry : listing.entries)
        if (entry.is_regular_file(unknown) && entry.path().extension() == ".partial")
            left.push_back(entry.path());
    std::ranges::sort(left);

    std::vector<InterruptedWrite> found;
    for (const fs::path& partial : left) {
        InterruptedWrite write{.found = partial.filename().string()};
        const fs::path meant = fs::path(partial).replace_extension();
        // A SEG-2 or SEG-D file gets its name once it is whole, so one under its temporary name never was.
        SegYCutBack records;
        if (EqualNoCase(meant.extension().string(), FileExtension(FileType::SegY)))
            records = CutBackToWholeSegYRecords(partial);
        write.lastFileNumber = records.lastFileNumber;

        std::error_code error;
        switch (records.outcome) {
        case Outcome::Unreadable:
            // Its records may all be whole: what cannot be looked at is not thrown away.
            write.kept = true;
            write.unreadable = records.error;
            break;
        case Outcome::NotCutBack:
            // Its records are there but so is a torn one: it keeps the name that no reader looks for.
            write.kept = true;
            break;
        case Outcome::CutBack: {
            write.wholeRecords = records.wholeRecords;
            const RecordFolder files(folder, FileType::SegY, profile);
            const auto title = files.FindTitleToGiveBack(meant.stem().string());
            const fs::path named = title ? ResolvePath(files.PathOf(*title)) : fs::path();
            if (title && renameat2(AT_FDCWD, partial.c_str(), AT_FDCWD, named.c_str(), RENAME_NOREPLACE) == 0)
                write.named = named.filename().string();
            else
                write.kept = true;
            break;
        }
        case Outcome::NoWholeRecord:
            if (!fs::remove(partial, error))
                write.kept = true;
            break;
        }
        found.push_back(std::move(write));
    }
    if (!found.empty())
        SyncFolder(real);
    return found;
}

std::string DescribeInterruptedWrite(const InterruptedWrite& write)
{
    if (write.unreadable)
        return fmt::sprintf("%s: cannot be read (%s), kept under that name", write.found, write.unreadable.message());
    if (!write.named.empty())
        return fmt::sprintf("%s: cut back to %d whole records, now %s", write.found, write.wholeRecords, write.named);
    if (write.kept && write.wholeRecords > 0)
        return fmt::sprintf("%s: %d whole records, kept under that name", write.found, write.wholeRecords);
    if (write.kept)
        return fmt::sprintf("%s: could not be set right, kept under that name", write.found);
    return fmt::sprintf("%s: no whole record, removed", write.found);
}

int NumberPastRecords(std::string_view folder, int next, int increment, std::span<const InterruptedWrite> leftovers)
{
    const int step = std::max(increment, 1);
    for (const InterruptedWrite& write : leftovers)
        if (write.lastFileNumber)
            next = std::max(next, *write.lastFileNumber + step);
    // The run saved a record and was cut off before it kept the number after it; or it saved several, where the
    // parameter file could not be written for a while.
    const fs::path real = ResolvePath(folder);
    const std::optional<NumberRun> newestSegYFile = RecordsOfNewestSegYFile(real);
    for (;;) {
        if (newestSegYFile && newestSegYFile->first <= next && next <= newestSegYFile->last)
            next += ((newestSegYFile->last - next) / step + 1) * step;
        else if (HoldsFileNumbered(real, next))
            next += step;
        else
            return next;
    }
}
