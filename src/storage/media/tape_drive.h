#pragma once

// One tape drive slot: a SCSI tape drive followed through its states, every loaded tape prepared for writing (blank
// test, the overwrite-or-append question, the format of the data already there), its capacity and usage, and all of it
// mirrored into the slot's row of the tape status bar.

#include "model/record/seis_data.h"
#include "storage/formats/format_options.h"
#include "storage/scsi/scsi_device.h"
#include "storage/scsi/tape_commands.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class CInitInfo;
class LiveParams;

enum class TapeState : int { Vacant = 0, Empty = 1, Rewinding = 2, Ejected = 3, Ready = 4, Active = 5, Reading = 6 };
// The texts of the status bar.
std::string_view StateText(TapeState state);

// What the tape of a slot is used for; capacities are in blocks of 512 bytes.
struct TapeSlotConfig {
    int row = 0; // 0 to 3, also its status bar row
    int adapter = -1;
    int scsiId = -1; // -1: no drive in the slot
    std::int64_t capacityBlocks = 0;
    bool dualOption = false; // the texts name the drive's SCSI id
};

// How one file went onto one tape.
struct TapeWrite {
    enum class End { Written, Filled, Failed };

    End end = End::Failed;
    IoStatus status = kIoOk;
    std::int64_t bytes = 0;
};

class CTapeDrive {
public:
    static constexpr int kBlockBytes = 512;

    // Without a device the slot is VACANT for good. `lastFileOnAnyDrive` is shared by the slots: the size in blocks of
    // the last file written anywhere, which tells a fresh tape how many files it will take.
    CTapeDrive(TapeSlotConfig config, std::unique_ptr<CScsiDevice> device, LiveParams& params, const CInitInfo& system,
               std::atomic<std::int64_t>& lastFileOnAnyDrive);
    ~CTapeDrive();
    CTapeDrive(const CTapeDrive&) = delete;
    CTapeDrive& operator=(const CTapeDrive&) = delete;

    // Names the row and prepares the tape that is in the drive.
    void Init();

    int Row() const { return m_config.row; }
    int ScsiId() const { return m_config.scsiId; }
    int Adapter() const { return m_config.adapter; }
    TapeState State() const { return m_state; }
    TapeFormat Format() const { return m_format; }
    int Label() const { return m_label; }
    std::int64_t RemainingBlocks() const { return m_remaining; }
    std::int64_t UsedBlocks() const { return m_used; }

    // A tape that answers is prepared; true when it answered, whatever the operator chose.
    [[nodiscard]] bool PrepareTape();
    // The instrument tests' own way to a fresh tape: the operator is asked, shown what happens through `statusLine`,
    // and the drive waits up to a minute for the tape. True when the drive became ACTIVE.
    [[nodiscard]] bool PromptForTape(const std::function<void(const std::string&)>& statusLine);
    // One look by the status thread; true when the state changed.
    bool PollStatus();
    // Just before a write: true when the drive can take it, which makes a READY drive ACTIVE.
    [[nodiscard]] bool CheckReady();
    void SetLabel(int label);

    // Before a write of a file of `type`: a drive that was reading goes to the end of its data, and a tape of another
    // type is closed and unloaded. False after telling the operator; then `failure` is the status of a move that
    // failed, which makes it a write error, or 0.
    [[nodiscard]] bool PrepareWrite(FileType type, IoStatus& failure);
    // Writes one file, holding the drive for the whole of it. `fileNumber` and the progress go to the writing row
    // unless `quiet`.
    TapeWrite WriteFile(const CSeisData& record, int fileNumber, bool startSegYFile, bool quiet);
    // After a failed write: the tape is unloaded, so that nothing more goes behind the broken file.
    void UnloadAfterError(std::string_view errorLogText);
    // Whatever the tape has taken, the file is on it; when fewer files of its size fit, the tape is closed.
    void Account(std::int64_t bytes);

    [[nodiscard]] IoStatus Rewind();
    [[nodiscard]] IoStatus ReadFileRelative(CSeisData& record, int count, const ReadOptions& options);
    [[nodiscard]] IoStatus ReadFileByNumber(CSeisData& record, int fileNumber, bool rewindFirst,
                                            const ReadOptions& options);
    [[nodiscard]] IoStatus PositionToPreviousFile();
    [[nodiscard]] IoStatus SpaceBackOneFile();
    // The tape stands where the file written last began, so that the next write goes over it. A SEG-Y file has its
    // mark before it, the others after it; the first file of a tape begins at its start.
    [[nodiscard]] IoStatus BackOverLastFile();
    // Moves the tape as a read of `count` files would, for the second drive of a pair.
    [[nodiscard]] IoStatus SpaceFiles(int count);
    // Stands just behind the mark that ends the last file (SEG-Y: behind the last record, before the marks).
    [[nodiscard]] IoStatus FindEndOfData();
    // Closes the data where the tape stands, when the drive's last motion was a write.
    [[nodiscard]] IoStatus WriteEndOfDataMarks();

    // Closes the data and unloads the tape on a thread of the slot. False when the drive stayed busy.
    [[nodiscard]] bool Eject();
    // Waits for a running eject; false at the time-out.
    [[nodiscard]] bool WaitForEject(Clock::duration timeout);

    void SetCapacity(std::int64_t blocks);
    void UpdateUsageBar();
    void UpdateFilesLeft();
    void ClearStatusRow();

    // The tape itself, for the tests and the tape program.
    CScsiDevice* Device() const { return m_device.get(); }

private:
    using Lock = std::unique_lock<std::recursive_mutex>;

    void SetState(TapeState state);
    // A drive reports a tape that was just loaded once, as a unit attention; that is no refusal when a new tape is
    // expected. Anywhere else it means that the tape was changed.
    [[nodiscard]] IoStatus TestNewTapeReady();
    [[nodiscard]] bool PrepareLocked();
    // Reads the first block of a tape with data, and positions at its end. Unloads it when it cannot be appended to.
    void PrepareAppend();
    void RefuseMixedTape(TapeFormat format);
    // A tape just written on gets its end-of-data marks before it moves anywhere else; the operator is told when
    // they could not be written.
    void LeaveWriting();
    void Unload();
    void Post(int field, std::string text, int number = 0) const;
    // "(Scid 5) " or "" by the dual option.
    std::string Scid(const char* withId, const char* without) const;

    const TapeSlotConfig m_config;
    const std::unique_ptr<CScsiDevice> m_device;
    LiveParams& m_params;
    const CInitInfo& m_system;
    std::atomic<std::int64_t>& m_lastFileOnAnyDrive;

    std::recursive_mutex m_lock; // around every SCSI operation, and a whole file write
    std::atomic<TapeState> m_state = TapeState::Vacant;
    std::atomic<TapeFormat> m_format = TapeFormat::New;
    std::atomic<int> m_label = -1;
    std::atomic<std::int64_t> m_capacity = 0;
    std::atomic<std::int64_t> m_remaining = 0;
    std::atomic<std::int64_t> m_used = 0;
    std::atomic<std::int64_t> m_lastFileBlocks = 0;
    std::atomic<bool> m_preparing = false;
    std::atomic<bool> m_almostFullArmed = true;
    bool m_modeSelectDone = false;
    bool m_lastMotionWasWrite = false;
    // What the status row shows, so that only changes are posted. The status thread, the worker and commands post,
    // each computing and posting under the lock, so that the last post shows the latest values.
    std::mutex m_rowLock;
    std::atomic<bool> m_rowShowsData = false;
    std::atomic<int> m_postedUsage = -1;
    std::atomic<std::int64_t> m_postedFilesLeft = -1;
    std::jthread m_eject;
    std::atomic<bool> m_ejecting = false;
};
