#pragma once

// "Drive Switching Parameters": the up to three data drives that fill one after the other. OK stores the rows into
// the table it was given, and marks the last enabled row as the last drive.

#include "model/params/groups/storage_params.h"
#include "widgets/zov_dialog.h"

#include <array>

// The letters of the drives that records can be written to, as "C:".
std::vector<std::string> WritableDriveTexts();
// "C" for a path that does not begin with a letter and a colon.
char DriveLetterOf(const std::string& path);
// The free space for this user, in whole megabytes; 0 when the drive cannot be asked.
std::int64_t FreeMegabytes(char letter);

class CDiskDriveSwitchDlg : public CZovDialog {
public:
    static constexpr int kRows = 3;

    CDiskDriveSwitchDlg(std::array<DiskDrive, kRows>& drives, int currentIndex, QWidget* parent = nullptr);

private:
    struct Row {
        CheckField* use = nullptr;
        ListField<int>* drive = nullptr;
        LabelField* path = nullptr;
        NumberField<int>* limitGb = nullptr;
        LabelField* free = nullptr;
    };

    std::string Caption(int row, bool enabled) const;
    void DriveChosen(int row);
    bool CheckRows();

    std::array<DiskDrive, kRows>& m_drives;
    const int m_current;
    std::array<Row, kRows> m_rows;
    std::array<std::string, kRows> m_paths;
};
