#pragma once

#include "sim/boards/link/protocol.h"
#include "sim/boards/physics/dsp.h"

#include <bitset>

namespace sim {

enum class StackMode : std::uint32_t { Replace = 0, Stack = 1, CorrelateThenStack = 4, StackThenCorrelate = 5 };
enum class SaveMode : std::uint32_t { Off, AtLimit, AtLimitShowingEveryShot };

// The words of the parameter block that the boards look at.
enum ParameterWord : std::size_t {
    kAcqLength = 1,
    kRecordLength = 2,
    kPilotLength = 3,
    kSampleRate = 4,
    kDelay = 5,
    kReadyForTrigger = 7,
    kTriggerSensitivity = 8,
    kTriggerHoldoff = 9,
    kPolarityPositive = 10,
    kFilter1 = 11,
    kFilter2 = 20,
    kStackMode = 29,
    kWhackerCount = 35,
    kParameterWords = 52
};

// Bit k is channel k + 1.
using ChannelSet = std::bitset<kBoardChannels>;

// All that the controller has told a board about acquisition.
struct Settings {
    Settings();

    // False for a command that is not a setting, or is too short.
    bool Apply(const Command& command);

    // Within what a board can do, whatever it was told.
    Window Listening() const;
    int RecordLength() const;
    StackMode Stacking() const { return static_cast<StackMode>(parameters[kStackMode]); }
    FilterCoefficients Filter(ParameterWord first) const;
    ChannelSet Recorded() const { return active & ~killed; }

    std::array<std::int32_t, kParameterWords> parameters{};
    SaveMode saveMode = SaveMode::AtLimit;
    int stackLimit = 1;

    ChannelSet active = 0xFF, killed, frozen, highGain, pilot, aux, whacker;
    std::array<std::int32_t, kBoardChannels> systemChannel{};
    bool usedAsRepeater = false;

    bool muting = false;
    int muteWindow = 0;
    int muteTaper = 0;
    std::array<float, kBoardChannels> muteMillivolts{};

    bool master = false;
    bool triggerInput = true;
    bool autoArm = true;

    bool noiseMonitor = false; // on from the first parameters or noise rate
    int noiseInterval = 100;   // ms
};

} // namespace sim
