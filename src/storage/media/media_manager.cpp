#include "storage/media/media_manager.h"

#include "core/files/folders.h"
#include "core/operator/messages.h"
#include "model/config/init_info.h"
#include "model/params/groups/switched_alarm.h"
#include "model/params/live_params.h"
#include "platform/drives.h"
#include "platform/process.h"
#include "storage/formats/record_files.h"
#include "storage/media/saved_mark.h"

#include <filesystem>

namespace {

std::chrono::milliseconds WriteTimeOf(const CSeisData& record, int channels)
{
    return std::chrono::milliseconds(std::int64_t{record.m_nSamples} * channels * 4 / 500 + 2000);
}

} // namespace

CMediaManager::CMediaManager(DataElementPool& pool, LiveParams& params, const CInitInfo& system,
                             std::unique_ptr<TapeDrives> tapes, MediaHooks hooks)
    : m_pool(pool), m_params(params), m_system(system), m_hooks(std::move(hooks)), m_disk(params, m_queue),
      m_tapes(std::move(tapes))
{}

CMediaManager::~CMediaManager()
{
    if (m_status.joinable()) {
        m_status.request_stop();
        m_status.join();
    }
    if (m_worker.joinable()) {
        m_worker.request_stop();
        m_newTapeData.Set();
        m_worker.join();
    }
    // Without a time-out the wait ends only when the last write has.
    static_cast<void>(m_disk.Wait(kForever));
}

bool CMediaManager::Init()
{
    if (m_system.m_bTapeDisabled)
        m_saveToTape = false;
    m_disk.SetWrittenHook(m_hooks.diskRecordWritten);
    m_sinceLastTapeWrite.Start(0ms);
    m_worker = std::jthread([this](std::stop_token stop) { TapeDataWorker(stop); });
    if (m_tapes) {
        m_tapes->Init();
        m_status = std::jthread([this](std::stop_token stop) { TapeStatus(stop); });
    }
    return true;
}

void CMediaManager::SetSaveToTape(bool on)
{
    m_saveToTape = on && m_tapes && !m_system.m_bTapeDisabled;
}

int CMediaManager::SaveRecord(RecordHold record, int fileNumber)
{
    const std::lock_guard lock(m_saveLock);
    if (!record)
        return kNotStarted;
    const ParamsSnapshot params = m_params.Snapshot();
    const bool toTape = m_saveToTape;
    const bool toDisk = m_disk.IsSavingToDisk();

    if (!toTape && !toDisk) {
        PostLogLine("Practice shot, NOT SAVED\n", fileNumber);
        record.Release();
        RaiseDataNotSaved(*params);
        return kStarted;
    }

    const int counter = ++params->m_iFileCounter;
    if (params->m_iCalibrationMode == CalibrationMode::EveryNthSave && m_hooks.countCalibrationSave)
        m_hooks.countCalibrationSave();

    // With tape saving on, a SEG-Y record is a file of its own on disk, named after its file number. On tape it
    // continues the reel there unless it asks for a new one.
    const bool startSegYFile = toTape && record->m_fileType == FileType::SegY;
    const bool forDisk = toDisk && counter % m_diskInterval == 0;
    RecordHold diskHold = forDisk ? record.Share(InUse::kDiskSaver) : RecordHold();
    RecordHold tapeHold = toTape ? record.Share(InUse::kTapeSaver) : RecordHold();
    record.Release();

    if (toTape) {
        QueueForTape(std::move(tapeHold), std::move(diskHold), fileNumber, startSegYFile);
        return kStarted;
    }
    if (!forDisk) {
        PostLogLine("NOT SAVED\n", fileNumber);
        return kStarted;
    }
    const int started = m_disk.Start({.record = std::move(diskHold), .fileNumber = fileNumber});
    // A record that was to be saved and goes nowhere: the operator must know at once.
    if (started != kStarted)
        RaiseDataNotSaved(*params);
    return started;
}

// The record waits in its element while the pool has room for the acquisition, and in a file beyond that. With a disk
// hold the record also goes to the data directory, whose file can then stand in for the element.
void CMediaManager::QueueForTape(RecordHold tapeHold, RecordHold diskHold, int fileNumber, bool startSegYFile)
{
    if (m_hooks.countFileSaved)
        m_hooks.countFileSaved();

    const bool forDisk = bool(diskHold);
    const int pending = m_queue.Pending();
    const int limit = m_pool.Size() - kElementsKeptFree;
    const int jobNumber = m_queue.Queued() + 1;
    SaveJob job{.fileNumber = fileNumber,
                .element = tapeHold.Index(),
                .fileType = tapeHold->m_fileType,
                .newSegYReel = tapeHold->m_fileType == FileType::SegY && tapeHold->m_SegY.newFile};
    const auto startDiskWrite = [&](RecordHold hold, bool spill, int number) {
        return m_disk.Start({.record = std::move(hold),
                             .fileNumber = fileNumber,
                             .spill = spill,
                             .job = number,
                             .startSegYFile = startSegYFile,
                             .tapeOn = true}) == kStarted;
    };

    if (pending < limit) {
        PostErrorLogMessage("File %d - in memory, Job #%d, Jobs in memory buffer %d/%d", fileNumber, jobNumber,
                            pending + 1, limit);
        m_queue.Reserve(job, std::move(tapeHold));
        if (forDisk)
            startDiskWrite(std::move(diskHold), false, -1);
        m_queue.Commit();
    } else if (pending < SaveQueue::kSlots) {
        PostErrorLogMessage("File %d - Save to disk, Job #%d, memory buffer queue full", fileNumber, jobNumber);
        // The element is given up only once the file is whole; until then, and after a failed write, the job keeps it.
        job.awaitingDisk = true;
        job.placeAfterWrite = forDisk ? SaveJob::kInDataDirectory : SaveJob::kSpilled;
        if (!forDisk)
            diskHold = tapeHold.Share(InUse::kDiskSaver);
        job.number = m_queue.Reserve(job, std::move(tapeHold));
        if (!startDiskWrite(std::move(diskHold), !forDisk, job.number)) {
            job.awaitingDisk = false;
            m_queue.UpdateKeepingHold(job);
        }
        m_queue.Commit();
    } else {
        PostErrorLogMessage("File %d - Not saved, Job #%d, Total jobs in queue %d, Disk buffer queue full", fileNumber,
                            jobNumber, pending + 1);
        PostLogLine("*** NOT SAVED TO TAPE - QUEUE FULL\n", fileNumber);
        tapeHold.Release();
        if (!forDisk || !startDiskWrite(std::move(diskHold), false, -1))
            RaiseDataNotSaved(*m_params.Snapshot());
    }
    m_newTapeData.Set();
}

void CMediaManager::TapeDataWorker(std::stop_token stop)
{
    while (!stop.stop_requested()) {
        m_workerIdle = true;
        if (!m_newTapeData.Wait(kForever, stop))
            break;
        m_workerIdle = false;
        PostErrorLogMessage("RELEASE NEW TAPE DATA SEMAPHORE - Queue Job %d, Done Job %d", m_queue.Queued(),
                            m_queue.Done());
        if (m_tapes)
            DrainQueue(stop);
        m_reportedFile = -1;
    }
    m_workerIdle = true;
}

void CMediaManager::TapeStatus(std::stop_token stop)
{
    SetUpThread("tape status");
    do {
        const bool changed = m_tapes->PollDrives();
        if (m_queue.Pending() > 0 && m_tapes->HasUsableTarget() && (changed || m_workerIdle))
            m_newTapeData.Set();
    } while (Clock::Sleep(kTapeStatusInterval, stop));
}

void CMediaManager::DrainQueue(std::stop_token stop)
{
    // Jobs queued meanwhile are taken too, since their wake-up may have been spent on a wait inside.
    for (int number = m_queue.Done(); number < m_queue.Queued() && !stop.stop_requested(); ++number) {
        const SaveJob job = m_queue.Get(number);
        PostErrorLogMessage("PROCESS FILE %d, DATA INDEX %d", job.fileNumber, job.element);
        if (ProcessJob(job, stop) != JobEnd::Written)
            return;
    }
}

CMediaManager::JobEnd CMediaManager::ProcessJob(const SaveJob& queued, std::stop_token stop)
{
    bool firstOnTape = false;
    if (!EnsureDrives(queued.fileNumber, firstOnTape, stop))
        return JobEnd::Waits;

    JobEnd end = JobEnd::Waits;
    SaveJob job = m_queue.Get(queued.number);
    const RecordHold record = TakeRecord(job, end);
    if (!record)
        return end;

    if (m_tapes->IsSelectionLeaving()) {
        // A tape is being changed: give the operator the switching delay to bring it back before another drive is
        // taken.
        m_countdownActive = true;
        const bool waited = WaitForDriveSwitch(stop);
        m_countdownActive = false;
        if (!waited)
            return JobEnd::Waits;
        auto again = m_tapes->IsSelectionBack() ? m_tapes->Recheck() : TapeDrives::Selection::None;
        if (again == TapeDrives::Selection::None)
            again = m_tapes->SelectNextDrive();
        if (again == TapeDrives::Selection::None) {
            ReportNoDrive(job.fileNumber);
            return JobEnd::Waits;
        }
        firstOnTape |= again == TapeDrives::Selection::NewTape;
    }

    const auto check = m_tapes->CheckSelected();
    if (check == TapeDrives::Selection::None)
        return JobEnd::Waits;
    firstOnTape |= check == TapeDrives::Selection::NewTape;

    if (!m_tapes->WriteRecord(*record, job.fileNumber, firstOnTape || job.newSegYReel))
        return JobEnd::Waits;
    FinishJob(job, *record);
    return JobEnd::Written;
}

bool CMediaManager::EnsureDrives(int fileNumber, bool& firstOnTape, std::stop_token stop)
{
    while (!m_tapes->HasSelection()) {
        if (m_tapes->HaveWritten()) {
            ReportNoDrive(fileNumber);
            m_countdownActive = true;
            const bool waited = WaitForDriveSwitch(stop);
            m_countdownActive = false;
            if (!waited)
                return false;
        }
        if (m_tapes->SelectNextDrive() == TapeDrives::Selection::None) {
            ReportNoDrive(fileNumber);
            return false;
        }
        firstOnTape = true;
    }
    return true;
}

RecordHold CMediaManager::TakeRecord(SaveJob& job, JobEnd& end)
{
    end = JobEnd::Waits;
    if (job.awaitingDisk || job.OnDisk()) {
        // The file that stands in for the element is being written.
        const CSeisData* writing = m_pool.Find(job.element);
        const int channels = m_system.GetTotalChannels();
        if (m_disk.IsBusy() && !m_disk.Wait(writing ? WriteTimeOf(*writing, channels) : 2000ms))
            return {};
        job = m_queue.Get(job.number);
        if (job.awaitingDisk)
            return {};
    }
    if (!job.OnDisk())
        return m_queue.ShareHold(job.number, InUse::kTapeSaver);

    RecordHold record = m_pool.AllocateDataElement(InUse::kTapeSaver);
    if (!record)
        return {};
    record->m_fileType = job.fileType;
    record->m_SegY.newFile = job.newSegYReel;
    record->m_SegY.headersFollow = false;
    record->m_SegY.readPosition = job.segYReadPosition;
    // A crosswell survey's SEG-Y trace headers hold depths, which must come back as they went.
    const ReadOptions options{.crosswellSurvey = m_params.Snapshot()->m_bCrosswellSurvey};
    if (job.fileName.empty() || ReadFromDisk(*record, job.fileName, options) != kIoOk) {
        PostLogLine("*** NOT SAVED TO TAPE\n", job.fileNumber);
        RaiseDataNotSaved(*m_params.Snapshot());
        m_queue.Pop();
        end = JobEnd::Lost;
        return {};
    }
    return record;
}

void CMediaManager::FinishJob(const SaveJob& job, CSeisData& record)
{
    // A record that waited in its element is saved now, if the data directory did not have it first; one read back
    // from a file is not the element that the windows show.
    if (!job.OnDisk())
        MarkSaved(record, job.fileNumber);
    // A spilled record's file goes only now that the record is on tape.
    if (job.element == SaveJob::kSpilled) {
        std::error_code ignored;
        const std::filesystem::path path = ResolvePath(job.fileName);
        permissions(path, std::filesystem::perms::owner_write, std::filesystem::perm_options::add, ignored);
        std::filesystem::remove(path, ignored);
    }
    m_queue.Pop();
    m_sinceLastTapeWrite.Start(std::chrono::seconds(m_system.m_Tape.m_nDriveSwitchingDelayInSec));
}

void CMediaManager::ReportNoDrive(int fileNumber)
{
    if (m_reportedFile == fileNumber)
        return;
    m_reportedFile = fileNumber;
    const bool dual = m_tapes->IsDualMode();
    PostLogLine(fmt::sprintf(dual ? "*** NO DUAL DRIVE AVAILABLE - FILE %d LEFT IN BUFFER\n"
                                  : "*** NO DRIVE AVAILABLE - FILE %d LEFT IN BUFFER\n",
                             fileNumber));
    RaiseAlarm(*m_params.Snapshot(), AlarmCode::TapeNotReady,
               dual ? "ALARM: Dual tape not ready - data left in buffer."
                    : "ALARM: Tape not ready - data left in buffer.");
}

bool CMediaManager::WaitForDriveSwitch(std::stop_token stop)
{
    for (;;) {
        const auto left = std::max(m_sinceLastTapeWrite.GetRemaining(), Clock::duration{0});
        m_countdownLeftMs = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
        if (m_switchNow.exchange(false) || left <= 0ms)
            return !stop.stop_requested();
        m_newTapeData.Wait(left, stop);
        if (stop.stop_requested())
            return false;
        if (m_tapes->IsSelectionBack())
            return true;
    }
}

void CMediaManager::UpdateDriveSwitchCountdown(const std::function<bool(int secondsLeft)>& show)
{
    if (!m_countdownActive) {
        show(-1);
        return;
    }
    if (m_system.m_Tape.m_nDrives < 2)
        return;
    const int seconds = static_cast<int>(std::max<std::int64_t>(m_countdownLeftMs / 1000, 0));
    if (show(seconds)) {
        m_switchNow = true;
        m_newTapeData.Set();
    }
}
