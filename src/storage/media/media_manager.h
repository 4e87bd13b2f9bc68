#pragma once

// The one storage object of the controller. For every finished shot it decides whether the record goes to a disk
// file, to tape, to both or nowhere, and it keeps the tape side running behind the acquisition: records that wait for
// tape are jobs in a ring, held in their data elements while enough elements are free and spilled to disk files
// beyond that, so that the acquisition never waits for a tape.

#include "core/util/tick_timer.h"
#include "model/record/data_element_pool.h"
#include "storage/media/disk_writer.h"
#include "storage/media/save_queue.h"
#include "storage/media/tape_drives.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CInitInfo;
class LiveParams;

// What the media manager tells the rows above its own. Each may be left empty.
struct MediaHooks {
    std::function<void()> countFileSaved;       // the alarm watchdog counts the files that reach tape's queue
    std::function<void()> countCalibrationSave; // a record saved while every shot is a calibration
    std::function<void()> diskRecordWritten;    // a running instrument test waits for its record to be on disk
};

class CMediaManager {
public:
    static constexpr int kStarted = DiskWriter::kStarted;
    static constexpr int kNotStarted = DiskWriter::kNotStarted;
    static constexpr int kDiskBusy = DiskWriter::kDiskBusy;

    // Data elements that are kept free for the acquisition: a record waits for tape in its element only beyond them.
    static constexpr int kElementsKeptFree = 8;
    // How often the tape status thread looks at the drives.
    static constexpr auto kTapeStatusInterval = std::chrono::milliseconds(3000);

    // `tapes` is empty when tape support is disabled or no drive is configured; then nothing goes to tape.
    CMediaManager(DataElementPool& pool, LiveParams& params, const CInitInfo& system,
                  std::unique_ptr<TapeDrives> tapes = {}, MediaHooks hooks = {});
    ~CMediaManager();
    CMediaManager(const CMediaManager&) = delete;
    CMediaManager& operator=(const CMediaManager&) = delete;

    // Starts the tape worker. False after telling the operator.
    [[nodiscard]] bool Init();

    // Saves one finished record of the pool. The hold carries the tape and the disk saver bits; each side keeps its
    // own until it no longer needs the record. Never waits for a tape. Gives kStarted, except with tape saving off:
    // then what the disk write's start gave (kNotStarted, kDiskBusy).
    int SaveRecord(RecordHold record, int fileNumber);
    int GetPendingJobCount() const { return m_queue.Pending(); }

    // The storage command and the survey set these; the last full data drive turns disk saving off.
    void SetSaveToTape(bool on);
    void SetSaveToDisk(bool on) { m_disk.SetSaveToDisk(on); }
    void SetDiskSaveInterval(int interval) { m_diskInterval = std::max(interval, 1); }
    bool IsSavingToTape() const { return m_saveToTape; }
    bool IsSavingToDisk() const { return m_disk.IsSavingToDisk(); }

    // A stored path ("C:\1000"); it never holds "..".
    // False, and the folder as it was, for a path that would leave the drive.
    [[nodiscard]] bool SetDataDirectory(std::string_view path) { return m_disk.SetDataDirectory(path); }
    std::string GetDataDirectory() const { return m_disk.GetDataDirectory(); }
    void SetRightInterruptedSaves(bool lastRunCutOff) { m_disk.SetRightInterruptedSaves(lastRunCutOff); }

    // Waits for the disk write thread; false at the time-out.
    [[nodiscard]] bool WaitForDiskWrite(Clock::duration timeout) { return m_disk.Wait(timeout); }

    // The GUI thread's once-a-second look at a pending drive switch. While one is pending, `show` is called with the
    // seconds left, and an answer of true switches at once; afterwards with -1, to take the countdown away.
    void UpdateDriveSwitchCountdown(const std::function<bool(int secondsLeft)>& show);

    // Wakes the tape worker, as a newly loaded tape should.
    void WakeTapeWorker() { m_newTapeData.Set(); }
    TapeDrives* Tapes() const { return m_tapes.get(); }

private:
    enum class JobEnd { Written, Lost, Waits };

    void QueueForTape(RecordHold tapeHold, RecordHold diskHold, int fileNumber, bool startSegYFile);
    void TapeDataWorker(std::stop_token stop);
    // Follows the drives, and wakes the worker once jobs wait and a drive could take them.
    void TapeStatus(std::stop_token stop);
    // Works through the jobs that wait; stops at the first that cannot be done now.
    void DrainQueue(std::stop_token stop);
    JobEnd ProcessJob(const SaveJob& job, std::stop_token stop);
    // The record of a job, in its element or read back from its file. Empty when it has to wait, or is lost. A disk
    // write that it waits for may move the job to its file: `job` is then the job as it stands, so that the spilled
    // file goes once the record is on tape.
    RecordHold TakeRecord(SaveJob& job, JobEnd& end);
    [[nodiscard]] bool EnsureDrives(int fileNumber, bool& firstOnTape, std::stop_token stop);
    void ReportNoDrive(int fileNumber);
    // Waits for the drive-switching delay since the last write, or for the drives to come back. False when stopped.
    [[nodiscard]] bool WaitForDriveSwitch(std::stop_token stop);
    void FinishJob(const SaveJob& job, CSeisData& record);

    DataElementPool& m_pool;
    LiveParams& m_params;
    const CInitInfo& m_system;
    MediaHooks m_hooks;

    std::mutex m_saveLock; // the shot router and the GUI thread both save
    std::atomic<bool> m_saveToTape = false;
    std::atomic<int> m_diskInterval = 1;
    SaveQueue m_queue;
    DiskWriter m_disk;
    std::unique_ptr<TapeDrives> m_tapes;

    Event m_newTapeData;
    std::atomic<bool> m_workerIdle = true;
    std::atomic<bool> m_countdownActive = false;
    std::atomic<std::int64_t> m_countdownLeftMs = 0;
    std::atomic<bool> m_switchNow = false; // the operator does not want to wait for the delay
    int m_reportedFile = -1;               // told "LEFT IN BUFFER" during this wake-up
    CTickTimer m_sinceLastTapeWrite;
    std::jthread m_worker;
    std::jthread m_status;
};
