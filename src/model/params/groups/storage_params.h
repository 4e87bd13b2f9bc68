#pragma once

#include "model/params/shared.h"
#include "model/record/record_types.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

// One of the data drives that are filled one after the other.
struct DiskDrive {
    bool bEnabled = false;
    bool bIsLastDrive = false;
    std::string DiskPath = "E:\\Data";
    int nDiskSize = 100000; // the limit, and what is left of it, in MB
    Shared<float> fDiskSizeLeft{100000};
};

// Whether records can be written under a stored path: on its drive when it names one, else in its folder.
bool IsDataPathAvailable(std::string_view path);

// Whether records of the interval may be stored in files of the type: SEG-D from 62.5 us to 8 ms, SEG-Y from 125 us.
constexpr bool FileTypeTakesInterval(FileType type, double intervalNs)
{
    switch (type) {
    case FileType::SegD: return intervalNs >= 62'500 && intervalNs <= 8'000'000;
    case FileType::SegY: return intervalNs >= 125'000;
    case FileType::Seg2: break;
    }
    return true;
}

// Where records go, and in which format.
struct StorageParams {
    // The next record starts a SEG-Y reel, and counts its traces and shots from 1.
    void ResetSegYCounters() const
    {
        m_bDoSegYReelHeader = true;
        m_iTraceSeqenceNum = 1;
        m_iShotNum = 1;
    }

    // Drive switching fills the enabled drives one after the other. A drive whose path cannot take records leaves the
    // turn: it is disabled and becomes the last drive. `seen(drive, available)` hears of each enabled drive, in order.
    template <class Seen>
    void CheckSwitchedDrives(Seen&& seen)
    {
        for (DiskDrive& drive : m_DiskDrive) {
            if (!drive.bEnabled)
                continue;
            const bool available = IsDataPathAvailable(drive.DiskPath);
            if (!available) {
                drive.bEnabled = false;
                drive.bIsLastDrive = true;
            }
            seen(std::as_const(drive), available);
        }
    }

    bool m_bAutoSave = true;
    bool m_bSaveToTape = false;
    bool m_bSaveToDisk = true;
    std::string m_DiskPath = "E:\\1000";
    Shared<int> m_nNextFileNum{1};
    int m_nFileIncr = 1;
    Shared<int> m_iFileCounter{0};
    int m_nDiskFileSaveInterval = 1;
    Shared<int> m_nTapeLabel{100};
    int m_nTapeSkip = 10;

    bool m_bDiskDriveSwitching = false;
    Shared<int> m_iDiskDriveNdx{0}; // -1 when no drive is enabled
    std::array<DiskDrive, 3> m_DiskDrive{{{.bEnabled = true}, {.bEnabled = true, .bIsLastDrive = true}, {}}};
    Shared<int> m_iCurrentHardDiskFullInPercent{-1}; // -1 until it was measured

    FileType m_fileType = FileType::Seg2;
    int m_iSegDFormat = 8058;
    int m_iSegDRevision = 1;
    bool m_bAuxAsData = false;
    Shared<bool> m_bDoSegYReelHeader{true};
    Shared<std::string> m_SegYReelName{"0"};
    Shared<int> m_iTraceSeqenceNum{1};
    Shared<int> m_iShotNum{1};

    std::string m_LogFileName;  // the path of the survey log
    std::string m_LogFileTitle; // its name without the folder
};
