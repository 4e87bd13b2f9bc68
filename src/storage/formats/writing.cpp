#include "storage/formats/writing.h"

RecordSnapshot::RecordSnapshot(const CSeisData& record)
{
    const auto lock = record.Lock();
    static_cast<RecordHeader&>(*this) = record;
    static_cast<ChannelTable&>(*this) = record;
    m_nSamples = std::clamp(m_nSamples, 0, record.AllocatedSamples());
    m_nChannels = std::clamp(m_nChannels, 0, record.AllocatedChannels());
    for (int trace = 0; trace < m_nChannels; ++trace)
        m_Traces.push_back(record.GetTraceData(trace));
}

bool WriteJob::Put(BlockSink& sink, ByteSpan block)
{
    if (!result.Ok() || !Check(sink.WriteBlock(block)))
        return false;
    result.bytes += std::ssize(block);
    return true;
}

bool WriteJob::PutAll(BlockSink& sink, std::span<const ByteSpan> blocks)
{
    if (!result.Ok() || !Check(sink.WriteBlocks(blocks)))
        return false;
    for (const ByteSpan block : blocks)
        result.bytes += std::ssize(block);
    return true;
}

bool WriteJob::Check(IoStatus status)
{
    if (result.Ok())
        result.status = status;
    return result.Ok();
}

void WriteJob::ReportTracesWritten(int traces) const
{
    if (options.progress)
        options.progress(traces * 1000 / record.m_nChannels);
}

int TracesPerWrite(const BlockSink& sink, std::size_t traceBytes)
{
    constexpr std::size_t kBytesPerWrite = 1 << 20;
    // Two blocks a trace at most, within what one system call takes.
    constexpr std::size_t kMostTraces = 256;
    if (!sink.RunsBlocksTogether())
        return 1;
    return static_cast<int>(
        std::clamp<std::size_t>(kBytesPerWrite / std::max<std::size_t>(traceBytes, 1), 1, kMostTraces));
}

int EffectiveFrequency(const RecordHeader& record, FilterType type)
{
    const auto& [first, second] = record.m_Filters;
    if (first.m_type == type && second.m_type == type)
        return type == FilterType::LowCut ? std::max(first.m_nFrequency, second.m_nFrequency)
                                          : std::min(first.m_nFrequency, second.m_nFrequency);
    return first.m_type == type ? first.m_nFrequency : second.m_type == type ? second.m_nFrequency : 0;
}
