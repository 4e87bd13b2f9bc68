#pragma once

// The tape drive slots as the tape worker sees them: choosing the drives to write on, and writing a record there.

#include "model/record/seis_data.h"

class TapeDrives {
public:
    enum class Selection {
        None,     // no drive (in dual mode, no pair) can take a file
        Selected, // the drives chosen before can go on
        NewTape,  // a drive was chosen, or got a new tape: the record is the first file on it
    };

    virtual ~TapeDrives() = default;

    // Names the status rows and prepares the tapes that are loaded; the operator may be asked about a tape.
    virtual void Init() {}

    virtual bool IsDualMode() const = 0;
    // Drives were written on before, so that losing them waits for the drive-switching delay before another is chosen.
    virtual bool HaveWritten() const = 0;
    // Whether drives are chosen for writing (in dual mode, both of a pair).
    virtual bool HasSelection() const = 0;
    virtual Selection SelectNextDrive() = 0;
    // The chosen drives (or either of them) are rewinding or ejected.
    virtual bool IsSelectionLeaving() const = 0;
    // The drives last written on are ready again; Recheck then takes them back.
    virtual bool IsSelectionBack() const = 0;
    virtual Selection Recheck() = 0;
    // Just before a write: the chosen drives are fit for it.
    virtual Selection CheckSelected() = 0;

    // Writes the record on the chosen drives. False when any write failed: the job stays queued, and the drives have
    // told the operator.
    [[nodiscard]] virtual bool WriteRecord(const CSeisData& record, int fileNumber, bool firstOnTape) = 0;

    // The status thread's look at every drive, which lets go of drives that lost their tape. True when a state
    // changed.
    virtual bool PollDrives() { return false; }
    // A drive (in dual mode, a pair) could take a file now.
    virtual bool HasUsableTarget() const { return false; }
};
