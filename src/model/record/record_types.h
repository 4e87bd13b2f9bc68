#pragma once

#include <cstdint>

inline constexpr int kNoAuxChannel = 9000;

// The numbers of these enumerations are stored in parameter files.

enum class ChannelMode : std::int32_t { Data = 0, Aux = 1, Pilot = 2, Inactive = 3, Invalid = 4, Wacker = 5 };

enum class FileType : std::int32_t { Seg2 = 0, SegD = 1, SegY = 2 };

enum class CorrelationType : std::int32_t { None = 0, Standard = 1, RandomSource = 2 };

enum class DataState : std::int32_t {
    Reading = 0,
    MemoryClear = 1,
    Unsaved = 2,
    Saved = 3,
    ReadFromDisk = 4,
    ReadFromTape = 5,
    LineTest = 6,
    SavedAfterDiskRead = 7,
    SavedAfterTapeRead = 8,
};

enum class ProcessingState : std::int32_t { Stacked = 0, Preview = 1, Correlated = 2, Spiked = 3 };

// The bits of a trace's flag word.
namespace ChannelFlag {
inline constexpr std::uint16_t kPresent = 0x01;
inline constexpr std::uint16_t kAux = 0x02;
inline constexpr std::uint16_t kPilot = 0x04;
inline constexpr std::uint16_t kWacker = 0x10;
inline constexpr std::uint16_t kNotSeismic = kAux | kPilot | kWacker;
} // namespace ChannelFlag

// The bits of a record's in-use mask: one for each kind of holder.
namespace InUse {
inline constexpr std::uint32_t kTapeSaver = 0x1;
inline constexpr std::uint32_t kDiskSaver = 0x2;
inline constexpr std::uint32_t kDocument = 0x4;
inline constexpr std::uint32_t kShotWindow = 0x8;
inline constexpr std::uint32_t kShotPrint = 0x10;
inline constexpr std::uint32_t kGatherWindow1 = 0x20;
inline constexpr std::uint32_t kNoiseWindow = 0x40;
inline constexpr std::uint32_t kNoisePrint = 0x80;
inline constexpr std::uint32_t kTriggerWindow = 0x100;
inline constexpr std::uint32_t kTestDriver = 0x200;
inline constexpr std::uint32_t kSpectralWindow = 0x400;
inline constexpr std::uint32_t kSpectralPrint = 0x800;
inline constexpr std::uint32_t kAuxWindow = 0x1000;
inline constexpr std::uint32_t kAuxPrint = 0x2000;
inline constexpr std::uint32_t kPreviousStack = 0x4000;
inline constexpr std::uint32_t kVelocityAnalysis = 0x8000;
inline constexpr std::uint32_t kLineTestWindow = 0x20000;
inline constexpr std::uint32_t kGatherWindow2 = 0x40000;
inline constexpr std::uint32_t kGatherWindow3 = 0x80000;
inline constexpr std::uint32_t kNewShot = 0x100000;
inline constexpr std::uint32_t kKeepLayout = 0x400000;

// While any of these is set, the channel table must not be rebuilt.
inline constexpr std::uint32_t kLayoutLocked = kTapeSaver | kDiskSaver | kKeepLayout;
} // namespace InUse

constexpr bool IsRecorded(ChannelMode mode)
{
    return mode != ChannelMode::Inactive && mode != ChannelMode::Invalid;
}

// The flag word of a trace that was recorded in this mode.
constexpr std::uint16_t ChannelFlagsOf(ChannelMode mode)
{
    switch (mode) {
    case ChannelMode::Aux: return ChannelFlag::kPresent | ChannelFlag::kAux;
    case ChannelMode::Pilot: return ChannelFlag::kPresent | ChannelFlag::kPilot;
    case ChannelMode::Wacker: return ChannelFlag::kPresent | ChannelFlag::kWacker;
    default: return ChannelFlag::kPresent;
    }
}

// A record that came from a file on disk or tape, whether saved again since or not.
constexpr bool IsReadFromFile(DataState state)
{
    return state == DataState::ReadFromDisk || state == DataState::ReadFromTape ||
           state == DataState::SavedAfterDiskRead || state == DataState::SavedAfterTapeRead;
}

constexpr DataState StateAfterSaving(DataState state)
{
    if (state == DataState::ReadFromDisk || state == DataState::SavedAfterDiskRead)
        return DataState::SavedAfterDiskRead;
    if (state == DataState::ReadFromTape || state == DataState::SavedAfterTapeRead)
        return DataState::SavedAfterTapeRead;
    return DataState::Saved;
}
