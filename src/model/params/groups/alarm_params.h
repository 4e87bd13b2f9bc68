#pragma once

#include "core/operator/alarm_code.h"

#include <array>
#include <cstddef>

inline constexpr int kAlarmKinds = 17; // the codes from 1 on

struct AlarmSwitches {
    bool visualWarn = false;
    bool sound = false;
    bool phone = false; // the alarm box

    bool Any() const { return visualWarn || sound || phone; }
    bool operator==(const AlarmSwitches&) const = default;
};

// How the operator is warned, and when.
struct AlarmParams {
    AlarmParams()
    {
        for (const AlarmCode code : {AlarmCode::TapeNotReady, AlarmCode::TapeAlmostFull})
            Alarm(code) = {true, true, false};
        for (const AlarmCode code : {AlarmCode::DataNotSaved, AlarmCode::DiskFull, AlarmCode::TapeBacklog})
            Alarm(code) = {true, true, true};
    }

    AlarmSwitches& Alarm(AlarmCode code) { return m_Alarms.at(static_cast<std::size_t>(code) - 1); }
    const AlarmSwitches& Alarm(AlarmCode code) const { return m_Alarms.at(static_cast<std::size_t>(code) - 1); }

    std::array<AlarmSwitches, kAlarmKinds> m_Alarms;

    int m_nNumChanAbovePeakNoiseThres = 1;
    int m_iFreeBufferLimit = 20; // percent
    int m_iMaxHardDiskFullInPercent = 90;
    int m_iMaxMissedSerialString = 5;
    int m_iMaxBadShotCounter = 10;
    int m_iMaxConsecutiveBadShotCounter = 5;
    int m_iMaxErrorStatusCounter = 100;
    int m_iMaxConsecutiveErrorStatusCounter = 20;
    int m_iMaxFileBehind = 50;
    int m_iTriggerIntervalInSec = 30;

    bool m_bAudibleShot = true;
    bool m_bAudibleAcquisition = false;
    bool m_bAudibleShotBeingSend = false;
    bool m_bUseSimpleSound = false;
};
