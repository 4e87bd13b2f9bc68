#pragma once

// One document of the tape program: one record, read from a disk file or a tape, and where it came from. Reads run on
// the manager's or the drive's thread and hold the record's lock for the whole read; the owner hears of the end on that
// thread, whatever the end was, once the lock is released and the thread takes the next command.

#include "model/record/seis_data.h"
#include "storage/scsi/tape_commands.h"
#include "tape/document/record_io.h"

#include <filesystem>
#include <functional>
#include <string>

class CTapeManager;

// What the Read Tape dialog asks for.
struct TapeReadRequest {
    enum class Mode { None, Relative, Absolute };

    Mode mode = Mode::None;
    int count = 0;      // relative: 0 the next file, -2 the one just read
    int fileNumber = 0; // absolute
    bool rewindFirst = false;
};

class CTapeDoc {
public:
    static constexpr int kInitialSamples = 16384;
    static constexpr int kInitialChannels = 120;

    // `progress` gets per mille; `ended` the outcome. Both are called on the worker's thread.
    struct Listener {
        std::function<void(int perMille)> progress;
        std::function<void(const ReadOutcome& outcome)> ended;
    };

    CTapeDoc();

    CSeisData& Record() { return m_record; }
    const CSeisData& Record() const { return m_record; }
    // Whether a read filled the record; the lock is the caller's.
    bool HasData() const { return m_filled && m_record.HasData(); }

    // False when the worker could not start; the listener then hears nothing.
    bool StartDiskRead(CTapeManager& drives, const std::string& path, FileType type, Listener listener);
    // SEG-Y disk file: the next record of the file opened last, or its first again.
    bool StartSegYRecordRead(CTapeManager& drives, bool first, Listener listener);
    bool StartTapeRead(CTapeManager& drives, int drive, const TapeReadRequest& request, Listener listener);
    bool StartRewind(CTapeManager& drives, int drive, Listener listener);

    bool IsSegYDiskFile() const { return m_segYDiskFile; }
    const std::string& Path() const { return m_path; }
    // The folder of the disk file whose record is shown; empty while none is, or the record came from a tape. The
    // record's lock is the caller's.
    const std::filesystem::path& ShownFolder() const { return m_shownFolder; }

    // The tape state that the Read Tape dialog keeps between its openings.
    int m_nDrive = 0;
    bool m_bTapeReady = false;
    // The dialog set its drive up and sensed its tape, and no transfer has moved or written the tape since; else the
    // next opening sets it up again.
    bool m_bDriveSensed = false;
    TapeFormat m_sensedFormat = TapeFormat::New;
    int m_nSkipCount = 10;

private:
    static ReadOptions OptionsFor(std::function<void(int perMille)> progress, std::shared_ptr<ReadOutcome> outcome);
    // Tells the listener of the outcome once the worker is free for the next command.
    static std::function<void()> Ended(const Listener& listener, std::shared_ptr<const ReadOutcome> outcome);

    CSeisData m_record;
    bool m_filled = false;
    bool m_segYDiskFile = false;
    std::string m_path;
    std::filesystem::path m_shownFolder;
};
