#pragma once

// The kinds of alarm. Those from 1 to 17 each have their switches in the acquisition parameters.
enum class AlarmCode {
    None = 0,
    PeakNoise = 1,
    TriggerTime = 2,
    GunAmplitude = 3,
    TapeNotReady = 4,
    TapeAlmostFull = 5,
    DataNotSaved = 6,
    DiskFull = 7,
    OverdrivenChannels = 8,
    SerialStringMissing = 9,
    ShotNumberMismatch = 10,
    BufferAlmostFull = 11,
    TotalBadShots = 12,
    ConsecutiveBadShots = 13,
    TotalErrorStatus = 14,
    ConsecutiveErrorStatus = 15,
    TapeBacklog = 16,
    EventTrigger = 17,
    Notice = 19, // only ever shown, and cannot be switched off
};
