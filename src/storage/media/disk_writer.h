#pragma once

// Writes records to disk, one short-lived thread per file: those that go to the data directory and those spilled from
// the tape queue. After each file it looks at how full the disk is and, with data drive switching on, moves the data
// directory to the next data drive once the one in use cannot take another file of the same size.

#include "model/record/data_element_pool.h"
#include "platform/event.h"
#include "storage/formats/folder_repair.h"
#include "storage/formats/format_options.h"
#include "storage/media/save_queue.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>

class CParams;
class LiveParams;

struct DiskWrite {
    RecordHold record; // with the disk saver's bit, which goes when the write ends
    int fileNumber = 0;
    bool spill = false;         // into the not-saved folder, for the tape queue
    int job = -1;               // the queued job that takes the file, if any
    bool startSegYFile = false; // a SEG-Y record begins a file of its own
    bool tapeOn = false;        // the record goes to tape as well, which then reports it
};

class DiskWriter {
public:
    static constexpr int kStarted = 1;
    static constexpr int kNotStarted = 0;
    static constexpr int kDiskBusy = 2003;

    DiskWriter(LiveParams& params, SaveQueue& queue);
    ~DiskWriter();
    DiskWriter(const DiskWriter&) = delete;
    DiskWriter& operator=(const DiskWriter&) = delete;

    // Called on the write thread once a record that goes to disk alone is there.
    void SetWrittenHook(std::function<void()> hook) { m_written = std::move(hook); }

    // A stored path ("C:\1000"). False, and no change, for a folder whose name holds "/" or "..".
    [[nodiscard]] bool SetDataDirectory(std::string_view path);
    std::string GetDataDirectory() const;
    void SetSaveToDisk(bool on) { m_saveToDisk = on; }
    // Sets right what a save cut off by a kill, or a failed one, left in the data directory and in the folder of
    // records not saved, and tells the survey log. At the start, before any record is saved. After a run that was
    // cut off, the next file number is moved past the records that the run saved but did not count, and the log told.
    void SetRightInterruptedSaves(bool lastRunCutOff);
    bool IsSavingToDisk() const { return m_saveToDisk; }

    // Starts writing the record; its hold goes when the write ends, or at once when it cannot start. Waits for a
    // write still running in proportion to its record's size. Gives kStarted, kNotStarted (no data directory) or
    // kDiskBusy.
    int Start(DiskWrite write);
    // False while a write still runs at the time-out.
    [[nodiscard]] bool Wait(Clock::duration timeout);
    bool IsBusy() const { return !m_idle.IsSet(); }

private:
    void Write(DiskWrite write);
    void CheckDiskSpace(const CParams& params, const std::string& folder, std::int64_t bytes);
    void ReportFailure(const DiskWrite& write);
    void NumberPastRecordsOf(const std::string& folder, std::span<const InterruptedWrite> leftovers);

    LiveParams& m_params;
    SaveQueue& m_queue;
    std::function<void()> m_written;

    mutable std::mutex m_lock; // the data directory
    std::string m_dataDirectory;
    std::atomic<bool> m_saveToDisk = false;

    // Only the write thread uses them, and only one runs at a time.
    SegYDiskState m_dataSegY;
    SegYDiskState m_spillSegY;

    Event m_idle{Event::Mode::Manual, true};
    std::jthread m_thread;
};
