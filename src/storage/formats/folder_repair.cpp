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
#include <cctype>
#include <limits>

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

bool HasExtension(const fs::path& name, FileType type)
{
    return EqualNoCase(name.extension().string(), FileExtension(type));
}

fs::path WithoutTemporaryExtension(const fs::path& name)
{
    return name.extension() == ".partial" ? fs::path(name).replace_extension() : name;
}

// The number in a record file's name, which a letter may follow or precede when the number was taken.
std::optional<std::int64_t> NumberInName(const fs::path& file)
{
    constexpr std::size_t kMostDigits = 10;
    std::string title = WithoutTemporaryExtension(file.filename()).stem().string();
    const auto isLetter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    if (!title.empty() && isLetter(title.front()))
        title.erase(0, 1);
    else if (!title.empty() && isLetter(title.back()))
        title.pop_back();
    if (title.empty() || title.size() > kMostDigits ||
        !std::ranges::all_of(title, [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }))
        return std::nullopt;
    return std::stoll(title);
}

std::string DescribeUnreadNumbers(const fs::path& file, const RecordFileNumbers& numbers)
{
    const std::string name = file.filename().string();
    if (!numbers.mayHold)
        return fmt::sprintf("%s cannot be read (%s): the numbers of its records are not known", name,
                            numbers.unreadable.message());
    return fmt::sprintf("%s cannot be read (%s): it may hold records %d to %d", name, numbers.unreadable.message(),
                        numbers.mayHold->first, numbers.mayHold->last);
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

bool IsRecordFileName(const fs::path& name)
{
    const fs::path meant = WithoutTemporaryExtension(name);
    return HasExtension(meant, FileType::SegY) ||
           (meant == name && (HasExtension(name, FileType::Seg2) || HasExtension(name, FileType::SegD)));
}

RecordFileNumbers NumbersOfUnreadRecordFile(const fs::path& file, int increment, std::error_code why)
{
    // The smallest record is one trace of one sample. Bounded so that no sum below can overflow.
    constexpr std::uint64_t kSmallestRecord = SegY::TraceBlockSize(1);
    constexpr std::uint64_t kMostRecords = std::numeric_limits<std::int32_t>::max();
    RecordFileNumbers found{.unreadable = why};
    const std::optional<std::int64_t> first = NumberInName(file);
    std::error_code unknown;
    const std::uintmax_t size = fs::file_size(file, unknown);
    if (!first || unknown)
        return found;
    const std::uint64_t headers = kSegYFirstRecordOffset;
    const std::uint64_t room = std::min(size < headers ? 0 : (size - headers) / kSmallestRecord, kMostRecords);
    if (room > 0)
        found.mayHold = NumberSpan{*first, *first + static_cast<std::int64_t>(room - 1) * std::max(increment, 1)};
    return found;
}

RecordFileNumbers NumbersOfRecordFile(const fs::path& file, int increment)
{
    if (!HasExtension(WithoutTemporaryExtension(file.filename()), FileType::SegY)) {
        const std::optional<std::int64_t> number = NumberInName(file);
        if (number && *number <= std::numeric_limits<int>::max())
            return {.highest = static_cast<int>(*number)};
        return {};
    }
    FileBlocks blocks(file, File::Mode::Read);
    if (!blocks)
        return NumbersOfUnreadRecordFile(file, increment, blocks.Error());
    std::optional<SegYRecordLayout> layout;
    IoStatus read = ReadRecordLayout(blocks, layout);
    // Small records are read many to a block, so that a reel of a million takes a few thousand reads; a large one has
    // its first trace header read alone.
    constexpr std::uint64_t kBlockBytes = 64 * 1024;
    const std::uint64_t perBlock = layout ? std::max<std::uint64_t>(kBlockBytes / layout->recordBytes, 1) : 1;
    Bytes block;
    std::optional<int> highest;
    for (std::uint64_t record = 0; read == kIoOk && layout && record < layout->wholeRecords; record += perBlock) {
        const std::uint64_t records = std::min(perBlock, layout->wholeRecords - record);
        block.resize((records - 1) * layout->recordBytes + SegY::kTraceHeaderSize);
        read = blocks.Seek(kSegYFirstRecordOffset + record * layout->recordBytes) ? ReadWholeBlock(blocks, block)
                                                                                  : blocks.Failure();
        for (std::uint64_t at = 0; read == kIoOk && at < records; ++at) {
            const int number =
                FileNumberOfTrace(ByteSpan(block).subspan(at * layout->recordBytes, SegY::kTraceHeaderSize));
            highest = std::max(highest.value_or(number), number);
        }
    }
    RecordFileNumbers found =
        read == kIoOk ? RecordFileNumbers{} : NumbersOfUnreadRecordFile(file, increment, ErrorOf(read));
    found.highest = highest;
    return found;
}

NextRecordNumber NumberPastRecords(std::string_view folder, int next, int increment,
                                   std::span<const InterruptedWrite> leftovers)
{
    const std::int64_t step = std::max(increment, 1);
    NextRecordNumber result{.next = next};
    std::optional<std::int64_t> highest;
    const auto take = [&](std::int64_t number) { highest = std::max(highest.value_or(number), number); };
    for (const InterruptedWrite& write : leftovers)
        if (write.lastFileNumber)
            take(*write.lastFileNumber);

    // The run saved a record and was cut off before it kept the number after it; or it saved several, where the
    // parameter file could not be written for a while. Its records may be in any file of the folder.
    const FolderListing listing = ListFolder(ResolvePath(folder));
    std::error_code unknown;
    for (const fs::directory_entry& entry : listing.entries) {
        const fs::path& file = entry.path();
        if (!entry.is_regular_file(unknown) || !IsRecordFileName(file.filename()))
            continue;
        // What the start could not read it does not read again: it was kept as it was found.
        const auto unread = std::ranges::find_if(leftovers, [&](const InterruptedWrite& write) {
            return write.unreadable && write.named.empty() && write.found == file.filename().string();
        });
        const RecordFileNumbers numbers = unread != leftovers.end()
                                              ? NumbersOfUnreadRecordFile(file, increment, unread->unreadable)
                                              : NumbersOfRecordFile(file, increment);
        if (numbers.highest)
            take(*numbers.highest);
        if (numbers.mayHold)
            take(numbers.mayHold->last);
        if (numbers.unreadable)
            result.notes.push_back(DescribeUnreadNumbers(file, numbers));
    }
    std::ranges::sort(result.notes);
    // What the listing did not show may hold any number.
    if (const std::error_code unread = listing.Unread())
        result.notes.push_back(fmt::sprintf(
            "the folder cannot be read to its end (%s): the numbers of the records past what was read are not known",
            unread.message()));

    if (!highest || *highest < next)
        return result;
    result.highest = *highest;
    const std::int64_t past = next + ((*highest - next) / step + 1) * step;
    if (past > std::numeric_limits<std::int32_t>::max() - step)
        result.refused = true;
    else
        result.next = static_cast<int>(past);
    return result;
}
