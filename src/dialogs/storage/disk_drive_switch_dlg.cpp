#include "dialogs/storage/disk_drive_switch_dlg.h"

#include "core/files/file_helpers.h"
#include "platform/drives.h"
#include "widgets/message_dialog.h"

#include <fmt/printf.h>

#include <cctype>
#include <filesystem>

namespace {

constexpr int kMegabytesPerGigabyte = 1024;

Choices LetterChoices()
{
    std::vector<Choice> choices;
    for (const std::string& text : WritableDriveTexts())
        choices.emplace_back(text, static_cast<int>(text[0]));
    return choices;
}

std::string FreeText(char letter)
{
    return fmt::sprintf("%d GB", FreeMegabytes(letter) / kMegabytesPerGigabyte);
}

} // namespace

std::vector<std::string> WritableDriveTexts()
{
    std::vector<std::string> texts;
    for (const Drive& drive : ListDrives())
        if (CanWriteIn(drive.folder))
            texts.push_back(fmt::sprintf("%c:", drive.letter));
    return texts;
}

char DriveLetterOf(const std::string& path)
{
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        return static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    return kSystemDrive;
}

std::int64_t FreeMegabytes(char letter)
{
    const auto folder = DriveFolder(letter);
    const auto space = folder ? QueryDiskSpace(*folder) : std::nullopt;
    return space ? static_cast<std::int64_t>(space->available >> 20) : 0;
}

CDiskDriveSwitchDlg::CDiskDriveSwitchDlg(std::array<DiskDrive, kRows>& drives, int currentIndex, QWidget* parent)
    : CZovDialog("Drive Switching Parameters", parent), m_drives(drives), m_current(currentIndex)
{
    Form& table = Body().Grid(5);
    const Choices letters = LetterChoices();
    for (int index = 0; index < kRows; ++index) {
        const DiskDrive& drive = m_drives[static_cast<std::size_t>(index)];
        Row& row = m_rows[static_cast<std::size_t>(index)];
        const std::string suffix = std::to_string(index + 1);
        row.use = &table.Check("use" + suffix, Caption(index, drive.bEnabled), drive.bEnabled);
        row.drive = &table.Combo("drive" + suffix, "", static_cast<int>(DriveLetterOf(drive.DiskPath)), letters)
                         .EnabledWhen([&row] { return row.use->Value(); })
                         .OnChange([this, index] { DriveChosen(index); });
        m_paths[static_cast<std::size_t>(index)] = drive.DiskPath;
        row.path = &table.Label("path" + suffix, drive.DiskPath);
        row.limitGb = &table.Number("limit" + suffix, "Limit", drive.nDiskSize / kMegabytesPerGigabyte)
                           .Range(0, 2'000'000)
                           .Unit("GB")
                           .EnabledWhen([&row] { return row.use->Value(); });
        row.free = &table.Label("free" + suffix, FreeText(DriveLetterOf(drive.DiskPath)));
        row.use->OnChange([this, index, &row] { row.use->SetText(Caption(index, row.use->Value())); });
    }

    OnCheck([this] { return CheckRows(); });
    OnStore([this] {
        int last = -1;
        for (int index = 0; index < kRows; ++index) {
            DiskDrive& drive = m_drives[static_cast<std::size_t>(index)];
            const Row& row = m_rows[static_cast<std::size_t>(index)];
            drive.bEnabled = row.use->Value();
            drive.bIsLastDrive = false;
            drive.DiskPath = m_paths[static_cast<std::size_t>(index)];
            drive.nDiskSize = row.limitGb->Value() * kMegabytesPerGigabyte;
            drive.fDiskSizeLeft = static_cast<float>(drive.nDiskSize);
            if (drive.bEnabled)
                last = index;
        }
        if (last >= 0)
            m_drives[static_cast<std::size_t>(last)].bIsLastDrive = true;
    });
}

std::string CDiskDriveSwitchDlg::Caption(int row, bool enabled) const
{
    if (!enabled)
        return "NOT USED";
    return row < m_current ? "FULL" : row == m_current ? "CURRENT USE" : "USE";
}

void CDiskDriveSwitchDlg::DriveChosen(int index)
{
    Row& row = m_rows[static_cast<std::size_t>(index)];
    const char letter = static_cast<char>(row.drive->Value());
    m_paths[static_cast<std::size_t>(index)] = fmt::sprintf("%c:\\Data", letter);
    row.path->Set(m_paths[static_cast<std::size_t>(index)]);
    row.free->Set(FreeText(letter));
}

bool CDiskDriveSwitchDlg::CheckRows()
{
    std::vector<int> enabled;
    for (int index = 0; index < kRows; ++index)
        if (m_rows[static_cast<std::size_t>(index)].use->Value())
            enabled.push_back(index);
    if (enabled.size() < 2)
        return Refuse("Error: Must select at least two drives for drive switching.");

    for (std::size_t later = 1; later < enabled.size(); ++later)
        for (std::size_t earlier = 0; earlier < later; ++earlier)
            if (m_rows[static_cast<std::size_t>(enabled[later])].drive->Value() ==
                m_rows[static_cast<std::size_t>(enabled[earlier])].drive->Value())
                return m_rows[static_cast<std::size_t>(enabled[later])].drive->Refuse(
                    "Error: Selected drives cannot have duplicate drive letter.");

    for (const int index : enabled) {
        Row& row = m_rows[static_cast<std::size_t>(index)];
        const char letter = static_cast<char>(row.drive->Value());
        if (FreeMegabytes(letter) / kMegabytesPerGigabyte < row.limitGb->Value()) {
            row.limitGb->Focus();
            if (!Confirm(this, "Warning: Size limit is set to be more than \navailable free disk space, continue?"))
                return false;
            ShowMessage(this, "System will switch drive when it reaches the physical drive limit.");
            break;
        }
    }

    for (const int index : enabled) {
        Row& row = m_rows[static_cast<std::size_t>(index)];
        const std::string& path = m_paths[static_cast<std::size_t>(index)];
        std::error_code error;
        if (std::filesystem::is_directory(ResolvePath(path), error))
            continue;
        if (!Confirm(this, fmt::sprintf("%s does not exist, create directory?", path))) {
            row.drive->Focus();
            return false;
        }
        if (!CreateMyDirectory(path))
            return Refuse(fmt::sprintf("Cannot create directory %s", path));
    }
    return true;
}
