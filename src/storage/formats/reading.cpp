#include "storage/formats/reading.h"

#include "core/operator/messages.h"
#include "model/limits.h"

#include <fmt/printf.h>

namespace {

// What a record can hold: a full system's channels of the longest trace that a SEG header with a 16-bit count states.
// A tape has no size to check a count against, so a trace read from one is held to that length; a file's own size
// bounds the traces that it can hold.
constexpr std::int64_t kMaxTapeTraceSamples = 65535;
constexpr std::int64_t kMaxRecordSamples = std::int64_t{kMaxChannels} * (kMaxTapeTraceSamples + 1);
constexpr std::int64_t kLeastBytesPerSample = 2;

} // namespace

ReadFailure TapeFailure(IoStatus status, const char* format)
{
    if (IsEndOfData(status))
        return {fmt::sprintf("Reached end of data     %x", status), status, ReadEvent::EndOfData};
    return {fmt::sprintf(format, status), status};
}

void ReadJob::BeginRecord()
{
    record.SetDataState(DataState::Reading);
    lock = record.Lock();
    record.ResetChannelArrays();
    record.m_processingState = ProcessingState::Stacked;
    record.m_nChannels = record.m_nSamples = record.m_nSampleIntervalNs = record.m_nDelayMs = 0;
    record.m_nTimeStampMs = record.m_nMutedPercent = 0;
    record.m_bNoiseTest = record.m_bLineTest = record.m_bMutePresent = record.m_bSerialInput = false;
    record.m_Crosswell = {};
    record.m_Filters = {};
    record.m_LineId.clear();
    record.m_SerialString.clear();
    record.m_Notes.clear();
}

void ReadJob::SizeRecord(int traces, std::int64_t samples)
{
    const std::int64_t longest =
        sourceSize ? static_cast<std::int64_t>(*sourceSize) / kLeastBytesPerSample : kMaxTapeTraceSamples;
    if (traces < 1 || traces > kMaxChannels || samples < 0 || samples > longest ||
        traces * samples > kMaxRecordSamples || !record.Reserve(static_cast<int>(samples), traces))
        throw ReadFailure{"Cannot reallocate memory buffers"};
    record.m_nSamples = static_cast<int>(samples);
}

void ReadJob::TakeFilters(std::initializer_list<CFilt> filters)
{
    auto slot = record.m_Filters.begin();
    for (const CFilt& filter : filters)
        if (filter.m_nFrequency != 0 && slot != record.m_Filters.end())
            *slot++ = filter;
}

void ReadJob::TraceDone(int trace, int traces)
{
    record.m_nChannels = trace + 1;
    Report(ReadEvent::Progress, (trace + 1) * 1000 / traces);
}

void ReadJob::Report(ReadEvent event, int value) const
{
    if (options.report)
        options.report(event, value);
}

void ReadJob::Announce(const ReadFailure& failure) const
{
    Report(failure.event);
    if (!failure.message.empty() && !(failure.event == ReadEvent::EndOfData && options.endOfDataIsTheEnd))
        PostMessageBox(failure.message);
}

IoStatus ReadWholeBlock(BlockSource& source, std::span<std::uint8_t> buffer)
{
    std::size_t count = 0;
    const IoStatus status = source.ReadBlock(buffer, count);
    return status == kIoOk && count != buffer.size() ? kBadFormat : status;
}
