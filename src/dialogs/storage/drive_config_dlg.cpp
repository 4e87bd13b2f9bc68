#include "dialogs/storage/drive_config_dlg.h"

#include "model/config/init_info.h"
#include "storage/media/tape_drive_set.h"

#include <fmt/format.h>

CDriveConfigDlg::CDriveConfigDlg(TapeSettings& settings, QWidget* parent)
    : CZovDialog("Tape Drive Configuration", parent)
{
    Form& form = Body();
    form.Check("testBlankTapes", "Test for Blank Tapes", &settings.m_bCheckTapes);
    Form& drives = form.Group("Tape Drives", "drives").Grid(2);
    for (int slot = 0; slot < kMaxTapeDrives; ++slot) {
        TapeDriveSlot& drive = settings.m_Slots[static_cast<std::size_t>(slot)];
        const bool present = slot < settings.m_nDrives && drive.m_nAdapter != TapeDriveSlot::kVacant;
        drives.Label(fmt::format("description{}", slot + 1),
                     present ? CInitInfo::GetTapeDriveSlotText(drive) : std::string("Vacant"));
        drives.Number(fmt::format("capacity{}", slot + 1), fmt::format("Drive {}", slot + 1), &drive.m_nDriveSize)
            .Range(0, TapeDriveSlot::kMaxDriveSize)
            .Unit("MBytes")
            .EnabledWhen([present] { return present; });
    }
    // Dual writing is switched in the system configuration; the box is kept out of sight as the stored layout has it.
    form.Check("dualTapeWrite", "Enable Dual Tape Write (Group as drive 1-2 and 3-4)",
               &settings.m_bDualTapeWriteEnabled)
        .VisibleWhen([] { return false; });
    form.Number("switchingDelay", "Time to wait before switching to different drive",
                &settings.m_nDriveSwitchingDelayInSec)
        .Range(0, 32768)
        .Unit("seconds");
    CancelButton().Show(false);
}

std::vector<TapeDriveSlot> StorageTapeDriveHost::FindTapeDrives()
{
    return FindScsiTapeDrives();
}

bool StorageTapeDriveHost::EditTapeDrives(TapeSettings& settings)
{
    return CDriveConfigDlg(settings, m_parent).DoModal();
}

void StorageTapeDriveHost::SetTapeCapacities(const std::array<int, kMaxTapeDrives>& megabytes)
{
    if (m_drives)
        m_drives->SetTapeCapacities(megabytes);
}

CTapeSkipDlg::CTapeSkipDlg(Mode mode, int& number, bool& rewindFirst, QWidget* parent)
    : CZovDialog(mode == Mode::SkipFiles ? "Tape Skip Number of Files" : "Tape File Number", parent)
{
    Form& form = Body();
    form.Label("prompt", mode == Mode::SkipFiles ? "Enter number of files to skip" : "Enter file number");
    form.Number("number", "", &number).Range(mode == Mode::SkipFiles ? 1 : 0, 9'999'999);
    form.Check("rewindFirst", "Rewind tape first", &rewindFirst).VisibleWhen([mode] {
        return mode == Mode::ReadFileNumber;
    });
}
