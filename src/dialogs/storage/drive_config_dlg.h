#pragma once

// "Tape Drive Configuration", and the tape skip dialog of the tape commands.

#include "model/config/tape_settings.h"
#include "widgets/zov_dialog.h"

class CMediaManager;
class TapeDriveSet;

// The caller fills the settings with the drives found and reads them back after OK.
class CDriveConfigDlg : public CZovDialog {
public:
    explicit CDriveConfigDlg(TapeSettings& settings, QWidget* parent = nullptr);
};

// What the configuration asks of the storage side: the drives on the SCSI buses, this dialog, and the capacities of
// the running drive slots.
class StorageTapeDriveHost : public TapeDriveHost {
public:
    // `drives` may be null, when tape support is off.
    StorageTapeDriveHost(TapeDriveSet* drives, QWidget* parent) : m_drives(drives), m_parent(parent) {}

    std::vector<TapeDriveSlot> FindTapeDrives() override;
    bool EditTapeDrives(TapeSettings& settings) override;
    void SetTapeCapacities(const std::array<int, kMaxTapeDrives>& megabytes) override;

private:
    TapeDriveSet* m_drives;
    QWidget* m_parent;
};

// Mode SkipFiles asks for a count of files, ReadFileNumber for a file number and whether to rewind first.
class CTapeSkipDlg : public CZovDialog {
public:
    enum class Mode { SkipFiles = 0, ReadFileNumber = 1 };

    // `number` holds the proposal (the skip count, or the last file number written) and takes the answer.
    CTapeSkipDlg(Mode mode, int& number, bool& rewindFirst, QWidget* parent = nullptr);
};
