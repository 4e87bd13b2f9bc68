#pragma once

#include <array>
#include <string>
#include <vector>

inline constexpr int kMaxTapeDrives = 4;

// Slots 0 and 1 form the first dual-write group, 2 and 3 the second.
struct TapeDriveSlot {
    static constexpr int kVacant = -1;

    int m_nAdapter = kVacant;
    int m_nScsiId = kVacant;
    static constexpr int kMaxDriveSize = 2'000'000; // MB, the most that a dialog takes
    int m_nDriveSize = 0;                           // MB
    std::string m_strVendor;
    std::string m_strProduct;

    bool operator==(const TapeDriveSlot&) const = default;
};

struct TapeSettings {
    int m_nDrives = 0;
    bool m_bCheckTapes = false; // test a new tape for being blank
    bool m_bDualTapeWriteEnabled = false;
    bool m_bShowTapeStatus = true;
    int m_nDriveSwitchingDelayInSec = 0;
    std::array<TapeDriveSlot, kMaxTapeDrives> m_Slots;
};

// What the configuration needs of the storage subsystem and its dialog.
class TapeDriveHost {
public:
    virtual ~TapeDriveHost() = default;

    // The sequential-access devices, in the order of adapter and target. Their sizes are ignored.
    virtual std::vector<TapeDriveSlot> FindTapeDrives() = 0;
    // Lets the operator change the sizes, the blank test and the switching delay. False on Cancel.
    virtual bool EditTapeDrives(TapeSettings& settings) = 0;
    virtual void SetTapeCapacities(const std::array<int, kMaxTapeDrives>& megabytes) = 0;
};
