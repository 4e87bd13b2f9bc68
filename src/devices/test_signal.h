#pragma once

#include "platform/bytes.h"

#include <array>
#include <string>
#include <vector>

// What the test circuits of the acquisition boards are to generate.
struct TestSignal {
    static constexpr int kOscillatorNoFilter = 12;

    int signalType = kOscillatorNoFilter; // an index in TestSignalTypes()
    float amplitude = 0.05f;              // peak, V
    int sweepType = 1;                    // an index in TestSweepTypes()
    float startFrequency = 10;            // Hz
    float stopFrequency = 1000;
    float frequencyIncrement = 50;
    int incrementRateMs = 50;
    bool startAtTrigger = true;
    bool startNow = false;

    // The 56 bytes of the test board parameter command.
    Bytes Block() const;
    // Signal, amplitude, sweep and start frequency zero; the rest kept.
    TestSignal Stopped() const;
};

// The values that may be multiplied by the running number of the board, so that each board sends its own signal.
enum class PerBoard { StartFrequency, StopFrequency, Increment, IncrementRate, Amplitude };
inline constexpr int kPerBoardValues = 5;

// The value of `signal` for the board numbered `board` from 1 across all lines.
TestSignal ForBoard(const TestSignal& signal, const std::array<bool, kPerBoardValues>& multiplied, int board);

// The grounded input, ten pulse widths, a DC level and four oscillators; the widths and filters depend on the rate.
std::vector<std::string> TestSignalTypes(double sampleRateHz);
std::vector<std::string> TestSweepTypes();
