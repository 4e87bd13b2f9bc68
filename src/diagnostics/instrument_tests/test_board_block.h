#pragma once

// The parameter block that sets an acquisition unit's oscillator board: fourteen little-endian 32-bit fields, sent as
// the data of the test-board parameter command. The generator dialog's TestSignal writes the same layout.

#include "platform/bytes.h"

#include <cstdint>

struct TestBoardBlock {
    static constexpr std::int32_t kConstant = 6006;
    static constexpr std::size_t kSize = 56;

    // Signal types.
    static constexpr std::int32_t kNone = 0;
    static constexpr std::int32_t kFirstPulse = 1;
    static constexpr std::int32_t kBounce = 11;
    static constexpr std::int32_t kSine = 12; // also a sweep; 13 to 15 are the filtered sines

    std::int32_t outputDriveMask = 0; // which outputs of the board drive the line
    std::int32_t inputMask = 0;       // inputs connected to the oscillator, one bit per channel
    std::int32_t constant = kConstant;
    std::int32_t driveMask = 0; // inputs driven, or terminated
    std::int32_t signalType = kNone;
    float amplitude = 0; // V
    std::int32_t sweep1 = 0;
    float frequency = 0; // Hz
    float sweep3 = 0;
    float sweep4 = 0;
    std::int32_t sweep5 = 0;
    std::int32_t startAtTrigger = 0;
    std::int32_t startNow = 0;
    std::int32_t outputDrive = 0;

    Bytes Encode() const;
    bool operator==(const TestBoardBlock&) const = default;
};

// The pulse that suits the sample interval: the shortest at 25 us and below, then one step longer per octave.
std::int32_t PulseSignalType(double sampleIntervalNs);
