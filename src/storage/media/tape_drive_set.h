#pragma once

// The four tape drive slots of the controller: which drive, or in dual mode which pair (slots 0 and 1, slots 2 and 3),
// takes the next file, how tapes are numbered, writing a file there with its capacity accounting and tape-full
// handling, and the moves and reads that the operator's tape commands make on the chosen drive.

#include "model/config/tape_settings.h"
#include "storage/media/tape_drive.h"
#include "storage/media/tape_drives.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TapeDriveSet : public TapeDrives {
public:
    static constexpr int kSlots = kMaxTapeDrives;
    static constexpr std::int64_t kBlocksPerMegabyte = 2048;

    // Opens the configured drives, for the media manager. A slot whose drive cannot be reached stays VACANT, and the
    // operator is told. Null when tape support is disabled or no drive is configured. A drive that another program
    // serves on a local socket is named in the settings key "ScsiDevices" ("0:5"="/run/tape.socket").
    static std::unique_ptr<TapeDriveSet> Open(LiveParams& params, const CInitInfo& system);

    // Slots without a device are VACANT.
    TapeDriveSet(std::array<std::unique_ptr<CScsiDevice>, kSlots> devices, LiveParams& params, const CInitInfo& system);
    ~TapeDriveSet() override;

    void Init() override;
    // Each file on tape is counted by the alarm watchdog, and ends the wait of a running instrument test. A test
    // waits also for a file that did not get there.
    void SetFileWrittenHook(std::function<void()> hook) { m_fileWritten = std::move(hook); }
    void SetTestRecordHook(std::function<void()> hook) { m_testRecordDone = std::move(hook); }

    // TapeDrives.
    bool IsDualMode() const override { return m_dual; }
    bool HaveWritten() const override;
    bool HasSelection() const override;
    Selection SelectNextDrive() override;
    bool IsSelectionLeaving() const override;
    bool IsSelectionBack() const override;
    Selection Recheck() override;
    Selection CheckSelected() override;
    [[nodiscard]] bool WriteRecord(const CSeisData& record, int fileNumber, bool firstOnTape) override;
    bool PollDrives() override;
    bool HasUsableTarget() const override;

    CTapeDrive& Drive(int slot) { return *m_drives.at(static_cast<std::size_t>(slot)); }
    // The chosen drive, and in dual mode its partner; null when none.
    CTapeDrive* CurrentDrive() const;
    CTapeDrive* DualDrive() const;
    int CurrentIndex() const { return m_current; }
    int DualIndex() const { return m_second; }
    TapeState GetDriveState() const;
    TapeFormat GetTapeFormat() const;
    // The tape that the reads go to: the chosen drive's, or while none is chosen (after a start, until a file has
    // been written) the first tape that holds records (in dual mode, the first pair). Choosing it takes no tape
    // label: the first file written on it afterwards does. New when there is none.
    TapeFormat SelectTapeToRead();
    // The format of the tape that SelectTapeToRead would choose, without choosing it.
    TapeFormat TapeFormatToRead() const;

    // The operator's commands on the chosen drive; 1 when there is none. A read in dual mode moves the partner along.
    [[nodiscard]] IoStatus RewindTape();
    [[nodiscard]] IoStatus RewindDualTape();
    [[nodiscard]] IoStatus PositionToPreviousFile();
    [[nodiscard]] IoStatus SpaceBackOneFile();
    // The chosen tapes stand where the file written last began, and the next write goes over it.
    [[nodiscard]] IoStatus BackOverLastFile();
    // Files written on the chosen drives (a pair counts once) since the start.
    int FilesWritten() const { return m_filesWritten; }
    [[nodiscard]] IoStatus WriteEndOfDataMarks();
    // The options carry what the survey says of its records, such as crosswell depths.
    [[nodiscard]] IoStatus ReadTapeFileRelative(CSeisData& record, int count, const ReadOptions& options);
    [[nodiscard]] IoStatus ReadTapeFileByNumber(CSeisData& record, int fileNumber, bool rewindFirst,
                                                const ReadOptions& options);
    // For the instrument tests: a fresh tape in the chosen drive, or in its partner. False when there is none.
    [[nodiscard]] bool PromptForTape(const std::function<void(const std::string&)>& statusLine);
    [[nodiscard]] bool PromptForDualTape(const std::function<void(const std::string&)>& statusLine);
    // Closes and unloads the chosen tapes; afterwards none is chosen.
    void EjectTapes(bool wait);
    // In megabytes per slot; the drives of a pair take the smaller of theirs. What a tape has taken stays used.
    void SetTapeCapacities(const std::array<int, kSlots>& megabytes);
    // The sizes of the system configuration, as the storage dialog leaves them.
    void TakeConfiguredCapacities();

private:
    static constexpr IoStatus kNoDrive = 1;

    bool Usable(int slot) const;
    // The first slot, or first of a pair, whose tape holds records; -1 when none.
    int FindTapeWithRecords() const;
    void TakeNextLabel();
    void Deselect();
    // A file that did not go onto the drive: the tape is unloaded, and the job stays queued.
    void ReportWriteError(CTapeDrive& drive, CTapeDrive* partner, IoStatus status, int fileNumber);

    LiveParams& m_params;
    const CInitInfo& m_system;
    const bool m_dual;
    std::atomic<std::int64_t> m_lastFileOnAnyDrive = 0;
    std::array<std::unique_ptr<CTapeDrive>, kSlots> m_drives;
    std::atomic<int> m_current = -1;
    std::atomic<int> m_second = -1;
    std::atomic<int> m_lastUsed = -1;
    std::atomic<int> m_lastUsedSecond = -1;
    std::atomic<bool> m_chosenForReading = false; // the chosen drives have no label for this tape yet
    std::function<void()> m_fileWritten;
    std::function<void()> m_testRecordDone;
    std::atomic<int> m_filesWritten = 0;
};
