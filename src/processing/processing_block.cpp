#include "processing/processing_block.h"

#include <algorithm>

namespace {

template <class T>
T At(std::span<const T> table, int index, T outside)
{
    return index >= 0 && index < std::ssize(table) ? table[index] : outside;
}

std::span<float> Samples(float* buffer, int count)
{
    return buffer && count > 0 ? std::span<float>(buffer, count) : std::span<float>();
}

} // namespace

int ProcessingBlock::GetChannelNumber(int trace) const
{
    if (channelNumbers.empty())
        return trace + 1;
    return trace >= 0 && trace < std::ssize(channelNumbers) ? channelNumbers[trace] : -1;
}

int ProcessingBlock::GetMaxChannelNumber() const
{
    return channelNumbers.empty() ? GetTraceCount() : std::ranges::max(channelNumbers);
}

int ProcessingBlock::FindTrace(int channel) const
{
    for (int trace = 0; trace < GetTraceCount() && channel >= 0; ++trace) {
        if (GetChannelNumber(trace) == channel)
            return trace;
    }
    return -1;
}

float ProcessingBlock::GetReceiverPosition(int trace) const
{
    return At(receiverPositions, trace, 0.0f);
}

unsigned ProcessingBlock::GetChannelFlags(int trace) const
{
    return At(channelFlags, trace, std::uint16_t{1});
}

bool ProcessingBlock::IsUsableChannel(int trace) const
{
    constexpr unsigned kPresent = 0x01;
    constexpr unsigned kOtherKinds = 0x16;
    return (GetChannelFlags(trace) & (kPresent | kOtherKinds)) == kPresent;
}

float ProcessingBlock::GetMvPerCount(int trace) const
{
    constexpr std::uint16_t kDefaultGainDb = 24;
    constexpr float kDefaultScale = 0.00016985f;
    const int gainDb = At(preampGainsDb, trace, kDefaultGainDb);
    const int entry = gainDb == 0 || gainDb == 12 || gainDb == 24 ? gainDb / 12 : 3;
    return At(gainScales, entry, kDefaultScale);
}

std::span<float> ProcessingBlock::InputAt(int trace) const
{
    return Samples(At<float*>(inputTraces, trace, nullptr), sampleCount);
}

std::span<float> ProcessingBlock::OutputAt(int trace) const
{
    return Samples(At<float*>(outputTraces, trace, nullptr), sampleCount);
}

InPlaceScope::InPlaceScope(ProcessingBlock& block)
    : m_block(block), m_inputTraces(block.inputTraces), m_sampleCount(block.sampleCount)
{
    block.outputSampleCount = block.sampleCount;
    for (int trace = 0; trace < block.GetTraceCount(); ++trace) {
        const auto in = block.InputAt(trace), out = block.OutputAt(trace);
        if (!out.empty() && in.data() != out.data())
            std::ranges::copy(in, out.begin());
    }
    // With too few output buffers the input stays, and the first trace that lacks one fails its command.
    if (block.outputTraces.size() >= block.inputTraces.size())
        block.inputTraces = block.outputTraces.first(block.inputTraces.size());
}

InPlaceScope::~InPlaceScope()
{
    m_block.inputTraces = m_inputTraces;
    m_block.sampleCount = m_sampleCount;
}
