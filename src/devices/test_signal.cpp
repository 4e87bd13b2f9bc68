#include "devices/test_signal.h"

namespace {

constexpr std::int32_t kAllChannels = 255;
constexpr std::size_t kBlockSize = 56;

} // namespace

Bytes TestSignal::Block() const
{
    ByteWriter block;
    block.Write(std::int32_t{0}).Write(kAllChannels).Write(std::int32_t{0}).Write(kAllChannels);
    block.Write(std::int32_t{signalType}).Write(amplitude).Write(std::int32_t{sweepType});
    block.Write(startFrequency).Write(stopFrequency).Write(frequencyIncrement).Write(std::int32_t{incrementRateMs});
    block.Write(std::int32_t{startAtTrigger}).Write(std::int32_t{startNow}).Write(std::int32_t{0});
    Bytes bytes = block.Release();
    bytes.resize(kBlockSize);
    return bytes;
}

TestSignal TestSignal::Stopped() const
{
    TestSignal stopped = *this;
    stopped.signalType = stopped.sweepType = 0;
    stopped.amplitude = stopped.startFrequency = 0;
    return stopped;
}

TestSignal ForBoard(const TestSignal& signal, const std::array<bool, kPerBoardValues>& multiplied, int board)
{
    TestSignal own = signal;
    const auto times = [&](PerBoard value) { return multiplied[static_cast<std::size_t>(value)] ? board : 1; };
    own.startFrequency *= static_cast<float>(times(PerBoard::StartFrequency));
    own.stopFrequency *= static_cast<float>(times(PerBoard::StopFrequency));
    own.frequencyIncrement *= static_cast<float>(times(PerBoard::Increment));
    own.incrementRateMs *= times(PerBoard::IncrementRate);
    own.amplitude *= static_cast<float>(times(PerBoard::Amplitude));
    return own;
}

std::vector<std::string> TestSignalTypes(double sampleRateHz)
{
    const bool rate48k = sampleRateHz == 48000;
    std::vector<std::string> types{"GROUNDED MODE (no signal)"};
    const std::array<const char*, 10> pulses =
        rate48k ? std::array<const char*, 10>{"PULSE   10.416 us", "PULSE   20.833 us", "PULSE   41.666 us",
                                              "PULSE   83.333 us", "PULSE  166.660 us", "PULSE  333.330 us",
                                              "PULSE  666.660 us", "PULSE 1333.300 us", "PULSE 2666.600 us",
                                              "PULSE 5333.300 us"}
                : std::array<const char*, 10>{"PULSE   15.625 us", "PULSE   31.250 us", "PULSE   62.500 us",
                                              "PULSE  125.000 us", "PULSE  250.000 us", "PULSE  500.000 us",
                                              "PULSE 1000.000 us", "PULSE 2000.000 us", "PULSE 4000.000 us",
                                              "PULSE 8000.000 us"};
    types.insert(types.end(), pulses.begin(), pulses.end());
    types.insert(types.end(), {"DC LEVEL 2.5V MAX", "OSCILLATOR    NO FILTER"});
    if (rate48k)
        types.insert(types.end(), {"OSCILLATOR  30HZ FILTER", "OSCILLATOR 120HZ FILTER", "OSCILLATOR 480HZ FILTER"});
    else
        types.insert(types.end(), {"OSCILLATOR  20HZ FILTER", "OSCILLATOR  80HZ FILTER", "OSCILLATOR 320HZ FILTER"});
    return types;
}

std::vector<std::string> TestSweepTypes()
{
    return {"NO SWEEP", "SINGLE SWEEP", "DOUBLE SWEEP", "SINGLE SWEEP REPEAT", "DOUBLE SWEEP REPEAT"};
}
