#pragma once

#include <cstdint>
#include <functional>
#include <span>

// The bits of `ProcessingBlock::appliedFlags`: which kinds of command have completed on a block.
namespace Applied {
inline constexpr unsigned kCorrelation = 0x001;
inline constexpr unsigned kLowCut = 0x002;
inline constexpr unsigned kHighCut = 0x004;
inline constexpr unsigned kNotch = 0x008;
inline constexpr unsigned kSpike = 0x010;
inline constexpr unsigned kSum = 0x020;
inline constexpr unsigned kTimeShift = 0x040;
inline constexpr unsigned kMaximize = 0x080;
inline constexpr unsigned kZero = 0x100;
inline constexpr unsigned kScale = 0x200;
inline constexpr unsigned kNoiseSuppression = 0x400;
} // namespace Applied

// A record as the commands see it. It owns nothing. The tables go by trace index, and all but the traces may be empty.
struct ProcessingBlock {
    int sampleCount = -1;
    std::span<float* const> inputTraces;           // one for each trace of the block
    std::span<float* const> outputTraces;          // may be the input buffers themselves
    std::span<const std::uint16_t> channelNumbers; // empty: trace i is channel i + 1
    std::span<const std::uint16_t> preampGainsDb;
    std::span<const std::uint16_t> channelFlags;
    std::span<const float> receiverPositions;
    float sourcePosition = 0;
    int hardwarePilotChannel = -1;
    std::span<const float> gainScales; // millivolts per count at 0, 12, 24 and 36 dB
    int sampleIntervalNs = -1;
    int delayMs = 0;
    std::function<bool()> save; // what the save command calls

    // Results.
    int outputSampleCount = 0;
    double qcValue = -1;
    unsigned appliedFlags = 0;

    int GetTraceCount() const { return static_cast<int>(inputTraces.size()); }
    int GetChannelNumber(int trace) const; // -1 outside the table
    int GetMaxChannelNumber() const;
    int FindTrace(int channel) const;           // the first with this number, or -1
    float GetReceiverPosition(int trace) const; // 0 outside the table
    float GetMvPerCount(int trace) const;
    unsigned GetChannelFlags(int trace) const; // those of a seismic channel outside the table
    bool IsUsableChannel(int trace) const;     // present, and neither aux, pilot nor wacker

    // `sampleCount` samples; empty where there is no such trace.
    std::span<float> InputAt(int trace) const;
    std::span<float> OutputAt(int trace) const;
    std::span<float> GetInputTrace(int channel) const { return InputAt(FindTrace(channel)); }
    std::span<float> GetOutputTrace(int channel) const { return OutputAt(FindTrace(channel)); }
};

// While it lives, the block's output buffers hold its samples and stand in for the input, so that commands work in
// place and leave the true input alone.
class InPlaceScope {
public:
    explicit InPlaceScope(ProcessingBlock& block);
    InPlaceScope(const InPlaceScope&) = delete;
    InPlaceScope& operator=(const InPlaceScope&) = delete;
    ~InPlaceScope();

private:
    ProcessingBlock& m_block;
    std::span<float* const> m_inputTraces;
    int m_sampleCount;
};
