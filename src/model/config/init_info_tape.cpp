// The tape drive slots of the configuration.
#include "core/operator/messages.h"
#include "model/config/init_info.h"
#include "model/config/settings_exchange.h"

#include <algorithm>

namespace {

constexpr int kUnknownDriveMegabytes = 250;

bool IsSlot(int slot)
{
    return slot >= 0 && slot < kMaxTapeDrives;
}

bool IsSameMake(const TapeDriveSlot& a, const TapeDriveSlot& b)
{
    return a.m_strVendor == b.m_strVendor && a.m_strProduct == b.m_strProduct;
}

bool IsSameDrive(const TapeDriveSlot& a, const TapeDriveSlot& b)
{
    return a.m_nAdapter == b.m_nAdapter && a.m_nScsiId == b.m_nScsiId && IsSameMake(a, b);
}

std::vector<TapeDriveSlot> ScanDrives(TapeDriveHost& host)
{
    std::vector<TapeDriveSlot> drives = host.FindTapeDrives();
    drives.resize(std::min<std::size_t>(drives.size(), kMaxTapeDrives));
    return drives;
}

void CheckDualWrite(TapeSettings& tape)
{
    if (!tape.m_bDualTapeWriteEnabled)
        return;
    if (tape.m_nDrives == 1) {
        ShowMessageBox("Dual tape write option has been disabled \nbecause only one tape drive is available");
        tape.m_bDualTapeWriteEnabled = false;
    } else if (tape.m_nDrives == 3) {
        ShowMessageBox("Warning: Dual tape write will not switch to group 3-4 \n"
                       "because the second group only has one drive available.");
    }
}

} // namespace

void CInitInfo::ExchangeTapeDrives(const SettingsExchange& root)
{
    const SettingsExchange tape = root.SubKey("Tape");
    tape.Bounded("nDrives", m_Tape.m_nDrives, kMaxTapeDrives);
    tape("CheckTapes", m_Tape.m_bCheckTapes);
    tape("DualTapeWriteEnabled", m_Tape.m_bDualTapeWriteEnabled);
    tape("ShowTapeStatus", m_Tape.m_bShowTapeStatus);
    tape("DriveSwitchingDelayInSec", m_Tape.m_nDriveSwitchingDelayInSec);
    for (int index = 0; index < std::min(m_Tape.m_nDrives, kMaxTapeDrives); ++index) {
        const SettingsExchange drive = tape.SubKey("Drive" + std::to_string(index + 1));
        TapeDriveSlot& slot = m_Tape.m_Slots[index];
        drive("Adapter", slot.m_nAdapter);
        drive("ScsiId", slot.m_nScsiId);
        drive("DriveSize", slot.m_nDriveSize);
        drive("Vendor", slot.m_strVendor);
        drive("Product", slot.m_strProduct);
    }
}

bool CInitInfo::StoreDriveInfo()
{
    return SettingsExchange::Store("StoreDriveInfo - Unable to create Product Key",
                                   "StoreDriveInfo - Unable to Store values on Product Key",
                                   [this](const auto& value) { ExchangeTapeDrives(value); });
}

TapeDriveSlot CInitInfo::GetTapeDriveSlot(int slot) const
{
    return IsSlot(slot) ? m_Tape.m_Slots[slot] : TapeDriveSlot{.m_nAdapter = 0, .m_nScsiId = 0};
}

void CInitInfo::SetTapeDriveSlot(int slot, const TapeDriveSlot& drive, int size)
{
    if (!IsSlot(slot))
        return;
    m_Tape.m_Slots[slot] = drive;
    m_Tape.m_Slots[slot].m_nDriveSize = size;
}

std::string CInitInfo::GetTapeDriveSlotText(const TapeDriveSlot& drive)
{
    if (drive.m_nAdapter == TapeDriveSlot::kVacant)
        return "Vacant";
    return fmt::sprintf("Id %d  %s %s", drive.m_nScsiId, drive.m_strVendor, drive.m_strProduct);
}

int CInitInfo::FindTapeDriveSize(const TapeDriveSlot& drive) const
{
    if (drive.m_nAdapter == TapeDriveSlot::kVacant)
        return 0;
    const auto known = std::ranges::find_if(m_Tape.m_Slots, [&](const auto& slot) { return IsSameMake(slot, drive); });
    return known != m_Tape.m_Slots.end() ? known->m_nDriveSize : kUnknownDriveMegabytes;
}

bool CInitInfo::VerifyTapeDrives(TapeDriveHost& host)
{
    const std::vector<TapeDriveSlot> drives = ScanDrives(host);
    if (!std::equal(drives.begin(), drives.end(), m_Tape.m_Slots.begin(), IsSameDrive))
        return false;
    m_Tape.m_nDrives = static_cast<int>(drives.size());
    return true;
}

// At start-up: true when the drives are as stored, false after the operator has been asked to configure them.
bool CInitInfo::ConfirmTapeDrives(TapeDriveHost& host)
{
    if (!VerifyTapeDrives(host)) {
        ShowMessageBox("Tape drive configuration does not match expected configuration", BoxIcon::Warning);
        ConfigureTapeDrives(host);
        return false;
    }
    if (m_Tape.m_nDrives < 1)
        m_Tape.m_bShowTapeStatus = false;
    return true;
}

bool CInitInfo::ConfigureTapeDrives(TapeDriveHost& host)
{
    TapeSettings offered = m_Tape;
    offered.m_nDrives = 0;
    offered.m_Slots = {};
    for (TapeDriveSlot& drive : ScanDrives(host)) {
        drive.m_nDriveSize = FindTapeDriveSize(drive);
        offered.m_Slots[offered.m_nDrives++] = drive;
    }
    if (!host.EditTapeDrives(offered))
        return false;

    m_Tape = offered;
    CheckDualWrite(m_Tape);
    std::array<int, kMaxTapeDrives> sizes{};
    std::ranges::transform(m_Tape.m_Slots, sizes.begin(), &TapeDriveSlot::m_nDriveSize);
    host.SetTapeCapacities(sizes);
    return StoreDriveInfo();
}
