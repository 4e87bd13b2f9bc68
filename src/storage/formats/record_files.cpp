#include "storage/formats/record_files.h"

#include "core/files/file_helpers.h"
#include "core/operator/messages.h"
#include "platform/drives.h"
#include "platform/file.h"
#include "platform/text.h"
#include "storage/formats/disk_names.h"
#include "storage/formats/seg2/seg2.h"
#include "storage/formats/segd/segd.h"
#include "storage/formats/segy/segy.h"
#include "storage/formats/tape_position.h"

#include <fcntl.h>
#include <fmt/printf.h>
#include <stdio.h>

#include <algorithm>
#include <cstdio>

namespace {

bool IsSegY(const RecordHeader& record)
{
    return record.m_fileType != FileType::Seg2 && record.m_fileType != FileType::SegD;
}

// A reader takes the interval from the header, so a record whose interval the header cannot state is not written:
// SEG-D counts in 62.5 us steps from 1 to 255, SEG-Y in whole microseconds from 1 to 65,535.
bool StatesInterval(const RecordHeader& record)
{
    const int ns = record.m_nSampleIntervalNs;
    const auto inSteps = [ns](int step, int most) { return ns > 0 && ns % step == 0 && ns / step <= most; };
    if (record.m_fileType == FileType::Seg2)
        return ns > 0;
    if (record.m_fileType == FileType::SegD)
        return inSteps(SegD::kScanIntervalUnitNs, 255);
    return inSteps(1000, 65535);
}

// The checks that come before any byte is written.
bool CanWrite(WriteJob& job)
{
    if (job.record.m_nChannels == 0)
        return job.Check(kNoTraces);
    if (!StatesInterval(job.record))
        return job.Check(kIntervalNotStated);
    return true;
}

// A record's file is whole under its name, but the disk did not confirm the name: the save has failed, and the
// operator knows which file that is.
void CheckFolderFlushed(WriteJob& job, const std::filesystem::path& folder)
{
    if (SyncFolder(folder))
        return;
    const IoStatus error = static_cast<IoStatus>(errno);
    job.Check(error);
    const std::string text = fmt::sprintf("%s may not be on the disk: its folder could not be flushed\n%s",
                                          job.result.path, std::generic_category().message(static_cast<int>(error)));
    FormatLogMessage("*** %s\n", text);
    PostMessageBox(text);
}

// What a failed save wrote goes with it. What cannot go stays under a name that no reader looks for: the operator
// hears of it, and the leftover check of the folder's next start sets it right.
void RemoveUnfinishedFile(const std::string& path)
{
    std::error_code error;
    if (std::filesystem::remove(RecordFolder::TemporaryPathOf(path), error) || !error)
        return;
    const std::string text = fmt::sprintf("%s.partial, what the failed save wrote, could not be removed (%s); the "
                                          "next start sets it right",
                                          path, error.message());
    FormatLogMessage("*** %s\n", text);
    PostMessageBox(text);
}

// Creates a file, has `write` fill it, and gives it its name only once all of it has reached the disk; a SEG-Y file
// that is to stay aside (WriteOptions::segYAsideUntilNamed) is left under its temporary name, whole.
template <class Write>
void SaveNewFile(WriteJob& job, const RecordFolder& folder, const std::string& title, Write write)
{
    FileBlocks file = folder.CreateFile(title, job.result);
    if (!file)
        return;
    write(file);
    const bool staysAside = IsSegY(job.record) && job.options.segYAsideUntilNamed;
    if (job.result.Ok() && !((staysAside || file.Sync()) && file.Close()))
        job.Check(file.Failure());

    if (staysAside && job.result.Ok())
        return;
    if (job.result.Ok() && RecordFolder::Publish(job.result)) {
        CheckFolderFlushed(job, ResolvePath(job.result.path).parent_path());
    } else {
        PostFileError(job.result.status);
        RemoveUnfinishedFile(job.result.path);
    }
}

// Adds a record to a SEG-Y file while the file lies under its temporary name, out of any reader's sight, so that
// neither a failed write nor a kill leaves a torn record under its name. It gets its name back holding its whole
// records, unless it is to stay aside until its caller names it; a file that cannot be cut back to them keeps the
// temporary name, which the next start sets right, and the next record begins a file of its own
// (RecordFolder::CreateFile).
void AppendToSegYFile(WriteJob& job, const RecordFolder& folder, const SegYTarget& target)
{
    job.result.title = target.title;
    job.result.path = folder.PathOf(target.title);
    const std::filesystem::path final = ResolvePath(job.result.path);
    const std::filesystem::path aside = RecordFolder::TemporaryPathOf(job.result.path);
    const std::string asideName = job.result.path + ".partial";
    const bool staysAside = job.options.segYAsideUntilNamed;
    if (!staysAside) {
        std::error_code ignored;
        permissions(final, std::filesystem::perms::owner_write, std::filesystem::perm_options::add, ignored);
        if (renameat2(AT_FDCWD, final.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) != 0) {
            job.Check(static_cast<IoStatus>(errno));
            PostFileError(job.result.status);
            return;
        }
    }
    // The new record's bytes may reach the disk before the file's new name does: after a power cut the file would
    // then hold a torn record under the name that readers look for. The name goes first. A file that stays aside
    // has only its temporary name, which no reader looks for.
    if (!staysAside && !SyncFolder(final.parent_path()))
        job.Check(static_cast<IoStatus>(errno));

    if (job.result.Ok()) {
        FileBlocks file(aside, File::Mode::Update);
        if (file && file.Resize(*target.appendAt) && file.Seek(*target.appendAt))
            WriteSegYRecordToDisk(job, file, false);
        else
            job.Check(file.Failure());
        if (job.result.Ok() && !((staysAside || file.Sync()) && file.Close()))
            job.Check(file.Failure());
    }

    const auto message = [](IoStatus status) { return std::generic_category().message(static_cast<int>(status)); };
    if (!job.result.Ok()) {
        std::error_code cutBack;
        std::filesystem::resize_file(aside, *target.appendAt, cutBack);
        if (cutBack) {
            job.result.segYTorn = true;
            PostMessageBox(fmt::sprintf("%s could not take the record (%s), nor be cut back to its whole records "
                                        "(%s).\nIts records are in %s; the next record starts a new file",
                                        job.result.path, message(job.result.status), cutBack.message(), asideName));
            return;
        }
        PostFileError(job.result.status);
    }
    if (staysAside)
        return;
    if (rename(aside.c_str(), final.c_str()) != 0) {
        const IoStatus error = static_cast<IoStatus>(errno);
        job.Check(error);
        PostMessageBox(fmt::sprintf("%s could not be given its name back (%s).\nIts records are in %s; the next "
                                    "record starts a new file",
                                    job.result.path, message(error), asideName));
        return;
    }
    if (job.result.Ok())
        CheckFolderFlushed(job, final.parent_path());
}

void SaveSegYFile(WriteJob& job, const RecordFolder& folder, SegYDiskState& state)
{
    constexpr std::int64_t kFullFileBytes = 1'000'000'000;

    const SegYTarget target = ChooseSegYTarget(job, folder, state);
    if (!target.notAppended.empty())
        FormatLogMessage("*** %s: file %d begins a new SEG-Y file\n", target.notAppended, job.fileNumber);
    if (target.appendAt)
        AppendToSegYFile(job, folder, target);
    else
        SaveNewFile(job, folder, target.title, [&](BlockSink& file) { WriteSegYRecordToDisk(job, file, true); });

    if (!job.result.title.empty())
        state = {target.reelName, job.result.title};
    job.result.segYReadPosition = target.appendAt.value_or(kSegYFirstRecordOffset);
    job.result.segYFileFull = target.appendAt.value_or(0) + job.result.bytes > kFullFileBytes;
}

// A SEG-Y file takes each record under its temporary name and gets its name back after it (AppendToSegYFile); the
// records it held keep their bytes meanwhile, and an open file reads on whatever it is called. A look that finds
// neither name fell between the two renames, and is made again. Only a regular file is read: a FIFO under a record's
// name would hold the reader, and with it a test run or the tape program, until something wrote into it.
FileBlocks OpenRecordFile(const CSeisData& record, std::string_view path)
{
    constexpr int kLooks = 3;
    for (int look = 1;; ++look) {
        FileBlocks file(ResolvePath(path), File::Mode::ReadRegular);
        if (file || file.Failure() != ENOENT || !IsSegY(record))
            return file;
        FileBlocks aside(RecordFolder::TemporaryPathOf(std::string(path)), File::Mode::ReadRegular);
        if (aside || aside.Failure() != ENOENT)
            return aside;
        if (look == kLooks)
            return file;
    }
}

// What all reads share: the last event, sent once the record is unlocked, and the values that follow from those read.
template <class Read>
IoStatus RunRead(CSeisData& record, const ReadOptions& options, Read read)
{
    const ReadJob unlocked{record, options};
    try {
        ReadJob job{record, options};
        read(job);
        record.UpdateSpectrumLayout();
    } catch (const ReadFailure& failure) {
        unlocked.Announce(failure);
        return failure.status;
    }
    unlocked.Report(ReadEvent::Done);
    return kIoOk;
}

} // namespace

std::optional<std::string> GetFileName(const CSeisData& record, std::string_view folder, int fileNumber,
                                       const SegYDiskState& segY, const WriteOptions& options)
{
    const WriteJob job(record, fileNumber, options);
    const RecordFolder files(folder, job.record.m_fileType, options.profile);
    std::string wanted = std::to_string(fileNumber);
    if (IsSegY(job.record)) {
        const SegYTarget target = ChooseSegYTarget(job, files, segY);
        if (target.appendAt)
            return files.PathOf(target.title);
        wanted = target.title;
    }
    const auto title = files.FindFreeTitle(wanted);
    return title ? std::optional(files.PathOf(*title)) : std::nullopt;
}

WriteResult SaveToDisk(const CSeisData& record, std::string_view folder, int fileNumber, SegYDiskState& segY,
                       const WriteOptions& options)
{
    WriteJob job(record, fileNumber, options);
    const RecordFolder files(folder, job.record.m_fileType, options.profile);
    if (!CanWrite(job))
        return job.result;
    if (IsSegY(job.record))
        SaveSegYFile(job, files, segY);
    else if (job.record.m_fileType == FileType::Seg2)
        SaveNewFile(job, files, std::to_string(fileNumber), [&](BlockSink& file) { SaveSeg2File(job, file); });
    else
        SaveNewFile(job, files, std::to_string(fileNumber), [&](BlockSink& file) { SaveSegDFile(job, file); });
    return job.result;
}

std::error_code NameSegYFileSetAside(const std::string& storedPath)
{
    File file(RecordFolder::TemporaryPathOf(storedPath), File::Mode::ReadRegular);
    if (!(file && file.Sync() && file.Close()))
        return file.Error();
    WriteResult named{.path = storedPath};
    if (!RecordFolder::Publish(named))
        return std::error_code(static_cast<int>(named.status), std::generic_category());
    return {};
}

WriteResult WriteToTape(const CSeisData& record, TapeDevice& tape, int fileNumber, const WriteOptions& options)
{
    WriteJob job(record, fileNumber, options);
    if (!CanWrite(job))
        return job.result;
    if (IsSegY(job.record))
        WriteSegYFileToTape(job, tape);
    else if (job.record.m_fileType == FileType::Seg2)
        WriteSeg2FileToTape(job, tape);
    else
        WriteSegDFileToTape(job, tape);
    return job.result;
}

IoStatus ReadFromDisk(CSeisData& record, std::string_view path, const ReadOptions& options)
{
    return RunRead(record, options, [&](ReadJob& job) {
        FileBlocks file = OpenRecordFile(record, path);
        if (!file)
            throw ReadFailure{file.Error().message(), file.Failure()};
        job.sourceSize = file.Size();

        const std::string title = GetPathBaseName(path);
        if (IsSegY(record)) {
            ReadSegYFile(job, file);
        } else if (record.m_fileType == FileType::SegD) {
            ReadSegDFile(job, file);
        } else {
            ReadSeg2File(job, file);
            record.m_nFileNumber = LeadingInt(title);
        }
        record.m_FileName = record.m_SegY.reelName = title;
    });
}

IoStatus ReadTapeFileRelative(CSeisData& record, TapeDevice& tape, int count, const ReadOptions& options)
{
    return RunRead(record, options, [&](ReadJob& job) {
        if (IsSegY(record))
            ReadSegYTapeFileRelative(job, tape, count);
        else if (record.m_fileType == FileType::SegD)
            ReadSegDTapeFileRelative(job, tape, count);
        else
            ReadSeg2TapeFileRelative(job, tape, count);
    });
}

IoStatus ReadTapeFileByNumber(CSeisData& record, TapeDevice& tape, int fileNumber, bool rewindFirst,
                              const ReadOptions& options)
{
    return RunRead(record, options, [&](ReadJob& job) {
        if (rewindFirst)
            RewindForRead(job, tape);
        if (IsSegY(record))
            ReadSegYTapeFileByNumber(job, tape, fileNumber);
        else if (record.m_fileType == FileType::SegD)
            ReadSegDTapeFileByNumber(job, tape, fileNumber);
        else
            ReadSeg2TapeFileByNumber(job, tape, fileNumber);
    });
}
