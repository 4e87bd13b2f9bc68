#pragma once

// "Storage Parameters": where records go and in which format. The caller fills the choices from the parameter set and,
// after OK, applies them to the parameter set and the media manager. OK itself stores only what belongs to the system
// configuration: the blank tape test, the first tape drive's capacity, and the drive switching switch into the choices.

#include "model/config/tape_settings.h"
#include "model/params/groups/acquisition_params.h"
#include "model/params/groups/storage_params.h"
#include "storage/media/tape_drive.h"
#include "widgets/zov_dialog.h"

class CInitInfo;

struct StorageChoices {
    int nextFileNumber = 1;
    bool autoSave = true;
    int stackLimit = 1;
    FileType fileType = FileType::Seg2;
    bool saveToDisk = true;
    bool driveSwitching = false;
    std::string dataDirectory = "C:\\1000"; // the data directory without drive switching
    bool saveToTape = false;
    bool disableTapeDrivers = false; // from the next start on
    int nextTapeNumber = 100;
    std::array<DiskDrive, 3> diskDrives;
    int diskDriveIndex = 0;
};

// What the dialog checks against, and does not change.
struct StorageContext {
    StackMode stackingMode = StackMode::Replace;
    bool autoRollOnAutoSave = false;
    double sampleIntervalNs = 250'000;
    // The chosen tape drive's tape; nothing when no drive is chosen.
    std::optional<TapeFormat> tapeFormat;
};

class CStorageParamsDlg : public CZovDialog {
public:
    // `host` runs the tape drive configuration; without one "More Tape Drive(s)..." is not offered.
    CStorageParamsDlg(StorageChoices& choices, const StorageContext& context, CInitInfo& system,
                      TapeDriveHost* host = nullptr, QWidget* parent = nullptr);

    // The chosen data directory; nothing when no valid one was chosen.
    std::optional<std::string> GetDataDirectory() const;

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    void FillPathList();
    void RefreshDataPath();
    bool ValidateDataPath();
    // The first free number from the one entered, or nothing when the operator did not want one searched.
    std::optional<int> FindNextFreeFileNumber(const std::string& folder, int first) const;
    bool CheckSampleInterval();
    bool CheckTapeFormat();
    void OnSetup();
    void OnMoreTapeDrives();
    void StoreTapeDrive();
    char SelectedLetter() const;
    // Where the next record would go.
    std::string CurrentFolder() const;

    StorageChoices& m_choices;
    const StorageContext m_context;
    CInitInfo& m_system;
    TapeDriveHost* m_host;
    const bool m_haveTapeDrives;
    TapeDriveSlot m_firstTapeDrive;

    NumberField<int>* m_nextFile = nullptr;
    CheckField* m_autoSave = nullptr;
    NumberField<int>* m_stackLimit = nullptr;
    RadioField<FileType>* m_fileType = nullptr;
    CheckField* m_saveToDisk = nullptr;
    CheckField* m_switching = nullptr;
    ListField<int>* m_drive = nullptr;
    TextField* m_path = nullptr;
    CheckField* m_saveToTape = nullptr;
    CheckField* m_blankTest = nullptr;
    NumberField<int>* m_capacity = nullptr;
    std::vector<std::string> m_paths;
    bool m_pathValid = false;
};
