#include "storage/media/disk_writer.h"

#include "core/files/drive_info.h"
#include "core/files/file_helpers.h"
#include "core/files/folders.h"
#include "core/operator/frame_messages.h"
#include "core/operator/messages.h"
#include "model/params/groups/switched_alarm.h"
#include "model/params/live_params.h"
#include "model/record/data_element_pool.h"
#include "platform/drives.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/text.h"
#include "storage/formats/record_files.h"
#include "storage/media/saved_mark.h"

#include <cctype>
#include <filesystem>

namespace {

constexpr double kMegabyte = 1 << 20;

// "D:\" of "D:\1000": the drive whose space the write took.
std::string DriveOf(std::string_view folder)
{
    return std::string(folder.substr(0, 3));
}

int DriveIndexOf(std::string_view folder)
{
    return folder.size() >= 2 && folder[1] == ':' ? std::toupper(static_cast<unsigned char>(folder[0])) - 'A' : -1;
}

bool IsSafeFolderName(std::string_view path)
{
    return path.find('/') == std::string_view::npos && path.find("..") == std::string_view::npos;
}

void PostWriteRow(int fileNumber)
{
    PostToFrame(FrameMsg::TapeStatus{TapeStatusField::WriteFile, 0, std::to_string(fileNumber)});
    PostToFrame(FrameMsg::TapeStatus{TapeStatusField::WriteProgress, 0, {}, 0});
}

// A folder made for the records, or one above it, may vanish in a power cut with all that is saved in it, until the
// folder that it was made in is flushed: no record is saved there meanwhile.
void ReportFoldersNotFlushed(const std::string& folder, std::error_code error)
{
    const std::string text = fmt::sprintf("Records saved in %s may not outlast a power cut: a folder made for them "
                                          "could not be flushed\n%s",
                                          folder, error.message());
    FormatLogMessage("*** %s\n", text);
    PostMessageBox(text);
}

} // namespace

DiskWriter::DiskWriter(LiveParams& params, SaveQueue& queue) : m_params(params), m_queue(queue) {}

DiskWriter::~DiskWriter()
{
    // Without a time-out the wait ends only when the last write has.
    static_cast<void>(Wait(kForever));
}

bool DiskWriter::SetDataDirectory(std::string_view path)
{
    while (path.size() > 3 && path.back() == '\\')
        path.remove_suffix(1);
    if (!IsSafeFolderName(path))
        return false;
    const std::lock_guard lock(m_lock);
    m_dataDirectory = path;
    return true;
}

void DiskWriter::SetRightInterruptedSaves(bool lastRunCutOff)
{
    const std::string data = GetDataDirectory();
    std::vector<std::string> folders{data, GetDataNotSavedFolder()};
    if (folders[0].empty() || EqualNoCase(folders[0], folders[1]))
        folders.erase(folders.begin());
    for (const std::string& folder : folders) {
        std::error_code unread;
        const std::vector<InterruptedWrite> found = RecoverInterruptedWrites(folder, kControllerProfile, unread);
        for (const InterruptedWrite& write : found)
            FormatLogMessage("*** A save into %s was cut off before its end. It left %s\n", folder,
                             DescribeInterruptedWrite(write));
        if (unread)
            FormatLogMessage("*** %s cannot be read to its end (%s): what a save cut off there may have left is not "
                             "set right\n",
                             folder, unread.message());
        if (lastRunCutOff && folder == data)
            NumberPastRecordsOf(folder, found);
    }
}

void DiskWriter::NumberPastRecordsOf(const std::string& folder, std::span<const InterruptedWrite> leftovers)
{
    const ParamsSnapshot params = m_params.Snapshot();
    const int stored = params->m_nNextFileNum;
    const NextRecordNumber number = NumberPastRecords(folder, stored, params->m_nFileIncr, leftovers);
    for (const std::string& note : number.notes)
        FormatLogMessage("*** In %s, %s\n", folder, note);
    if (number.refused) {
        const std::string text = fmt::sprintf("The records in %s may go up to file %d, past which no Next File Number "
                                              "leaves room for the next one. Next File Number stays %d: choose a new "
                                              "data directory before saving",
                                              folder, number.highest, stored);
        FormatLogMessage("*** %s\n", text);
        PostMessageBox(text, BoxIcon::Warning);
        return;
    }
    if (number.next == stored)
        return;
    params->m_nNextFileNum = number.next;
    FormatLogMessage("The last run was cut off after saving records that it did not count: Next File Number is %d, "
                     "past those in %s\n",
                     number.next, folder);
}

std::string DiskWriter::GetDataDirectory() const
{
    const std::lock_guard lock(m_lock);
    return m_dataDirectory;
}

bool DiskWriter::Wait(Clock::duration timeout)
{
    return m_idle.Wait(timeout);
}

int DiskWriter::Start(DiskWrite write)
{
    if (!write.record)
        return kNotStarted;
    const CSeisData& record = *write.record;

    if (!write.spill && GetDataDirectory().empty()) {
        PostMessageBox("Select a data directory before saving data to disk");
        if (!write.tapeOn)
            PostLogLine("", write.fileNumber);
        FormatLogMessage("*** No data directory selected for saving file %d \n", write.fileNumber);
        return kNotStarted;
    }

    // A disk writes some 1000 bytes a millisecond: the write before this one should be done within that.
    const std::int64_t bytes = std::int64_t{record.m_nSamples} * record.m_nChannels * 4;
    if (IsBusy() && !Wait(std::chrono::milliseconds(bytes / 1000))) {
        PostSingleMessageBox("ATTEMPT TO WRITE FILE BEFORE PREVIOUS FILE COMPLETED");
        if (!write.tapeOn)
            PostLogLine("", write.fileNumber);
        FormatLogMessage("*** FILE %d NOT SAVED TO DISK - DISK BUSY \n", write.fileNumber);
        return kDiskBusy;
    }

    if (!write.tapeOn)
        PostWriteRow(write.fileNumber);
    if (m_thread.joinable())
        m_thread.join();
    m_idle.Reset();
    m_thread = std::jthread([this, write = std::move(write)]() mutable {
        SetUpThread("disk write");
        Write(std::move(write));
        m_idle.Set();
    });
    return kStarted;
}

void DiskWriter::Write(DiskWrite write)
{
    CSeisData& record = *write.record;
    const ParamsSnapshot params = m_params.Snapshot();
    const std::string folder = write.spill ? GetDataNotSavedFolder() : GetDataDirectory();

    WriteOptions options;
    options.startSegYFile = write.startSegYFile;
    if (!write.tapeOn)
        options.progress = [](int perMille) {
            PostToFrame(FrameMsg::TapeStatus{TapeStatusField::WriteProgress, 0, {}, perMille});
        };

    WriteResult result;
    try {
        std::error_code made = write.spill ? MakeFolders(ResolvePath(folder)) : std::error_code();
        if (!made && (made = FlushMadeFolders(ResolvePath(folder))))
            ReportFoldersNotFlushed(folder, made);
        if (made)
            result.status = static_cast<IoStatus>(made.value());
        else
            result = SaveToDisk(record, folder, write.fileNumber, write.spill ? m_spillSegY : m_dataSegY, options);
    } catch (const std::bad_alloc&) {
        result.status = ENOMEM;
    }

    if (result.Ok() && !write.tapeOn) {
        const int kilobytes = static_cast<int>((result.bytes + 1023) / 1024);
        if (record.m_fileType == FileType::SegY) {
            PostLogLine(fmt::sprintf("%4d KBytes SAVED IN %s.SGY\n", kilobytes, result.title), write.fileNumber);
            PostErrorLogMessage("%4d KBytes SAVED IN %s.SGY", kilobytes, result.title);
        } else {
            PostLogLine(fmt::sprintf("%4d KBytes SAVED \n", kilobytes), write.fileNumber);
            PostErrorLogMessage("%4d KBytes SAVED For File %d", kilobytes, write.fileNumber);
        }
    }
    // A file in the data directory is the record saved, whether or not it goes to tape as well; a failed write leaves
    // the record as it was.
    if (result.Ok() && !write.spill)
        MarkSaved(record, write.fileNumber);
    // A SEG-Y file past its size limit takes no more records: the next shot begins a new one.
    if (result.Ok() && result.segYFileFull)
        params->m_bDoSegYReelHeader = true;

    // The tape side lets go of the element only once the record is safe in its file.
    if (write.job >= 0)
        m_queue.DiskWriteEnded(write.job, result.path, result.segYReadPosition, result.Ok());
    write.record.Release();

    if (result.Ok() && !write.tapeOn && m_written)
        m_written();
    if (result.status == kIntervalNotStated)
        FormatLogMessage("*** FILE %d NOT SAVED: ITS FORMAT CANNOT STATE A SAMPLE INTERVAL OF %d NS\n",
                         write.fileNumber, record.m_nSampleIntervalNs);
    if (!result.Ok())
        ReportFailure(write);
    if (!write.spill)
        CheckDiskSpace(*params, folder, result.bytes);
}

void DiskWriter::ReportFailure(const DiskWrite& write)
{
    if (write.tapeOn) {
        FormatLogMessage(write.job >= 0 ? "*** Error saving file to disk - file %d kept in memory for tape\n"
                                        : "*** Error saving file to disk\n",
                         write.fileNumber);
    } else {
        PostLogLine("*** NOT SAVED \n", write.fileNumber);
        RaiseDataNotSaved(*m_params.Snapshot());
    }
}

void DiskWriter::CheckDiskSpace(const CParams& params, const std::string& folder, std::int64_t bytes)
{
    const int drive = DriveIndexOf(folder);
    const auto checkFill = [&] {
        const float freePercent = GetDriveFreePercent(drive);
        if (freePercent < 0)
            return;
        const float fill = 100.0f - freePercent;
        params.m_iCurrentHardDiskFullInPercent = static_cast<int>(fill);
        if (fill >= static_cast<float>(params.m_iMaxHardDiskFullInPercent)) {
            RaiseAlarm(params, AlarmCode::DiskFull, "ALARM: Hard disk (%s) %.2f %% full !!!", DriveOf(folder), fill);
        }
    };

    const int index = params.m_iDiskDriveNdx;
    if (!params.m_bDiskDriveSwitching || index < 0 || index >= std::ssize(params.m_DiskDrive)) {
        checkFill();
        return;
    }

    const DiskDrive& current = params.m_DiskDrive[static_cast<std::size_t>(index)];
    const float written = static_cast<float>(static_cast<double>(bytes) / kMegabyte);
    const float left = current.fDiskSizeLeft.FetchAdd(-written) - written;
    const bool full = written > left || written > GetDriveFreeSpaceMB(drive);

    int next = -1;
    for (int later = index + 1; !current.bIsLastDrive && later < std::ssize(params.m_DiskDrive) && next < 0; ++later)
        if (params.m_DiskDrive[static_cast<std::size_t>(later)].bEnabled)
            next = later;

    if (next < 0) {
        checkFill();
        if (full) {
            FormatLogMessage("*** Disk %s has been filled. - no next drive available, save to disk option disabled\n",
                             current.DiskPath);
            m_saveToDisk = false;
        }
    } else if (full) {
        const std::string& path = params.m_DiskDrive[static_cast<std::size_t>(next)].DiskPath;
        if (SetDataDirectory(path)) {
            params.m_iDiskDriveNdx = next;
            FormatLogMessage("*** Disk %s has been filled. - switch to %s\n", current.DiskPath, path);
        } else {
            FormatLogMessage("*** Disk %s has been filled. - next drive %s refused, save to disk option disabled\n",
                             current.DiskPath, path);
            m_saveToDisk = false;
        }
    }
}
