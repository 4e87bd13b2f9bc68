#include "platform/text.h"
#include "storage/formats/samples/sample_conversion.h"
#include "storage/formats/seg2/seg2.h"

#include <fmt/printf.h>

using namespace Seg2;

namespace {

using Strings = std::vector<std::string>;

// The largest size that a block can state, less the bytes that close it.
constexpr std::size_t kLastStringByte = 65532 - 8;

// Writes the string entries and the note, which is always last, and closes the block.
void AddSeg2Strings(ByteWriter& out, const Strings& strings, std::string_view note)
{
    const auto add = [&out](std::string_view text, std::size_t terminators) {
        out.U16(static_cast<std::uint16_t>(2 + text.size() + terminators)).Text(text, text.size() + terminators);
    };
    out.Seek(out.Size());
    for (const std::string& text : strings)
        add(std::string_view(text).substr(0, kMaxSerialString + 32), 1);
    add(note.substr(0, kLastStringByte - out.Size() - 4), 2);
    out.Seek((out.Size() + 2) / 4 * 4 + 4);
}

// Without room for the pointers, it is the tape form.
ByteWriter BuildSeg2FileDescriptor(const WriteJob& job, bool withPointers)
{
    const RecordSnapshot& record = job.record;
    const int pointerBytes = 4 * std::max(job.profile.seg2TracePointers, record.m_nChannels);
    ByteWriter out;
    out.U16(kFileDescriptorId).U16(1).U16(pointerBytes).U16(record.m_nChannels);
    out.U8(1).U8(0).U8(0).U8(1).U8('\n').U8(0); // the string and line terminators: size, then two characters
    out.Seek(kFixedPartSize + (withPointers ? pointerBytes : 0));

    const std::tm time = record.GetLocalTime();
    Strings strings{
        FormatTime("ACQUISITION_DATE %d/%b/%Y", time),
        FormatTime("ACQUISITION_TIME %H:%M:%S", time),
        "COMPANY Halvorn",
        fmt::sprintf("INSTRUMENT %s 0000", job.profile.seg2Instrument),
        "JOB_ID 0000",
        "OBSERVER Observer",
    };
    if (job.profile.seg2SerialString)
        strings.push_back("SERIAL_STRING " + record.m_SerialString);
    strings.emplace_back("TRACE_SORT AS_ACQUIRED");
    strings.emplace_back(record.m_bMetric ? "UNITS METERS" : "UNITS FEET");
    AddSeg2Strings(out, strings,
                   fmt::sprintf("NOTE \n BASE_INTERVAL %.2f \n SHOT_INCREMENT %.2f \n PHONE_INCREMENT %.2f \n"
                                " AGC_WINDOW %d \n DISPLAY_FILTERS 0 0 \n\n%s",
                                record.m_fBaseInterval, record.m_fShotIncrement, record.m_fPhoneIncrement,
                                record.m_nAgcWindow, record.GetNote(0)));
    return out;
}

bool SortsBefore(std::string_view a, std::string_view b)
{
    return a.substr(0, 5) < b.substr(0, 5);
}

// Always two entries: a filter that is off is written as one of frequency 0.
Strings GetSortedFilterTexts(const RecordHeader& record)
{
    Strings texts;
    for (const CFilt& filter : record.m_Filters)
        if (filter.m_type != FilterType::None)
            texts.push_back(filter.GetText());
    while (texts.size() < 2)
        texts.emplace_back(!texts.empty() && texts[0].starts_with("LOW_C") ? "NOTCH_FREQUENCY 0"
                                                                           : "LOW_CUT_FILTER 0 0");
    if (!SortsBefore(texts[0], texts[1]))
        std::swap(texts[0], texts[1]);
    return texts;
}

Bytes BuildSeg2TraceDescriptor(const WriteJob& job, int trace, const std::string& recordName, const Strings& filters)
{
    const RecordSnapshot& record = job.record;
    const long delay = std::labs(record.m_nDelayMs);
    Strings strings{
        fmt::sprintf("ALIAS_FILTER %.2f 0", GetAliasFilterFrequency(record.m_nSampleIntervalNs)),
        "AMPLITUDE_RECOVERY NONE",
        fmt::sprintf("CHANNEL_NUMBER %d", record.m_ChannelNumbers[trace]),
        fmt::sprintf("DELAY %s%ld.%03ld", record.m_nDelayMs < 0 ? "-" : "", delay / 1000, delay % 1000),
        fmt::sprintf("DESCALING_FACTOR %E", record.m_ScaleFactors[trace]),
        "DIGITAL_HIGH_CUT_FILTER 0 0",
        "DIGITAL_LOW_CUT_FILTER 0 0",
        fmt::sprintf("FIXED_GAIN %2d DB", record.m_PreampGainsDb[trace]),
        "LINE_ID " + record.m_LineId,
        "RAW_RECORD " + recordName,
        fmt::sprintf("RECEIVER_LOCATION %.2f", record.m_ReceiverLocations[trace]),
        "SAMPLE_INTERVAL " + FormatSeconds(record.m_nSampleIntervalNs),
        fmt::sprintf("SHOT_SEQUENCE_NUMBER %d", job.fileNumber),
        "SKEW " + FormatSeconds(record.m_SkewsNs[trace]),
        fmt::sprintf("SOURCE_LOCATION %.2f", record.m_fSourceLocation),
        fmt::sprintf("STACK %d", record.m_StackCounts[trace]),
    };
    for (const std::string& filter : filters)
        strings.insert(std::ranges::upper_bound(strings, filter, SortsBefore), filter);

    const bool correlated = record.m_processingState == ProcessingState::Correlated;
    const bool pilot = correlated && (record.m_ChannelFlags[trace] & ChannelFlag::kPilot) != 0;
    if (correlated)
        strings.emplace_back(pilot ? "TRACE_TYPE TEST_DATA" : "TRACE_TYPE SEISMIC_DATA");
    const int channel = record.m_ChannelNumbers[trace];
    const std::string note =
        fmt::sprintf("NOTE \n DISPLAY_SCALE %d %s\n%s\n%s", record.m_DisplayScales[trace], pilot ? "" : " ",
                     pilot ? kPilotNoteLine : "", channel > 0 ? record.GetNote(channel) : "");

    ByteWriter out;
    out.U16(kTraceDescriptorId).U16(0).U32(4 * record.m_nSamples).U32(record.m_nSamples);
    out.Write(job.options.integerSamples ? SampleFormat::Integer : SampleFormat::Float).Seek(kFixedPartSize);
    AddSeg2Strings(out, strings, note);
    out.Seek(2).U16(static_cast<std::uint16_t>(out.Size()));
    return out.Release();
}

std::vector<Bytes> BuildTraceDescriptors(const WriteJob& job, const std::string& recordName)
{
    const Strings filters = GetSortedFilterTexts(job.record);
    std::vector<Bytes> descriptors;
    for (int trace = 0; trace < job.record.m_nChannels; ++trace)
        descriptors.push_back(BuildSeg2TraceDescriptor(job, trace, recordName, filters));
    return descriptors;
}

// The record's own floats, unless they must be rounded into the buffer.
ByteSpan TraceDataBlock(const WriteJob& job, int trace, Bytes& buffer)
{
    const ByteSpan floats = SampleBytes(job.record.m_Traces[trace]);
    if (!job.options.integerSamples)
        return floats;
    buffer.assign(floats.begin(), floats.end());
    RoundSamples(buffer);
    return buffer;
}

Bytes BuildSeg2TapePreamble(const WriteJob& job, std::size_t fileDescriptorSize, int blockLength)
{
    RecordHeader now;
    now.SetTimeToNow();
    const std::tm time = now.GetLocalTime();

    ByteWriter out;
    for (const int number : {static_cast<int>(fileDescriptorSize), kVaryingLength, blockLength})
        out.Text(std::to_string(number), kPreambleNumberWidth, ' ');
    out.Text(ToUpper(FormatTime("%e/%b/%Y", time)), 12, ' ').Text(FormatTime("%H:%M:%S", time), 12, ' ');
    out.Text(fmt::sprintf("%d.DAT", job.fileNumber), 16, ' ').Text(job.record.m_SurveyFolder, 78, ' ').Text("rn", 2);
    return out.Release();
}

} // namespace

std::string FormatSeconds(int nanoseconds)
{
    const long magnitude = std::labs(nanoseconds);
    const long rounded = magnitude <= 312500 ? magnitude : (magnitude + 500) / 1000 * 1000;
    std::string text =
        fmt::sprintf("%s%ld.%09ld", nanoseconds < 0 ? "-" : "", rounded / 1'000'000'000, rounded % 1'000'000'000);
    text.resize(std::max(text.find_last_not_of('0'), text.find('.') + 1) + 1);
    return text;
}

double GetAliasFilterFrequency(int sampleIntervalNs)
{
    constexpr std::pair<int, double> kFrequencies[] = {
        {20833, 20000},    {31250, 13333.33}, {62500, 6666.66},  {125000, 3333.33}, {250000, 1666.66}, {500000, 833.33},
        {1000000, 416.66}, {2000000, 208.33}, {4000000, 104.16}, {8000000, 52.08},  {16000000, 26.04},
    };
    for (const auto& [interval, hz] : kFrequencies)
        if (interval == sampleIntervalNs)
            return hz;
    return 0;
}

void SaveSeg2File(WriteJob& job, BlockSink& file)
{
    const std::vector<Bytes> descriptors = BuildTraceDescriptors(job, job.result.path);
    ByteWriter head = BuildSeg2FileDescriptor(job, true);
    std::uint64_t offset = head.Size();
    head.Seek(kFixedPartSize);
    for (const Bytes& descriptor : descriptors) {
        if (!std::in_range<std::uint32_t>(offset))
            job.Check(EFBIG);
        head.U32(static_cast<std::uint32_t>(offset));
        offset += descriptor.size() + job.record.m_Traces[0].size_bytes();
    }

    job.Put(file, head.Data());
    // The descriptors and the samples stay where they are until the write returns; only integer samples need a buffer,
    // one for each trace of a write.
    const int traces = job.record.m_nChannels;
    const int perWrite = std::min(TracesPerWrite(file, job.record.m_Traces[0].size_bytes()), traces);
    std::vector<Bytes> buffers(static_cast<std::size_t>(perWrite));
    std::vector<ByteSpan> batch;
    for (int first = 0; first < traces; first += perWrite) {
        const int end = std::min(traces, first + perWrite);
        batch.clear();
        for (int trace = first; trace < end; ++trace) {
            batch.push_back(descriptors[trace]);
            batch.push_back(TraceDataBlock(job, trace, buffers[static_cast<std::size_t>(trace - first)]));
        }
        if (!job.PutAll(file, batch))
            return;
        job.ReportTracesWritten(end);
    }
}

void WriteSeg2FileToTape(WriteJob& job, TapeDevice& tape)
{
    const int blockLength = std::clamp(tape.GetMaxBlockLength(), 16, kMaxTapeBlock) / 16 * 16;
    const std::vector<Bytes> descriptors = BuildTraceDescriptors(job, fmt::sprintf("%d.dat", job.fileNumber));
    const ByteWriter head = BuildSeg2FileDescriptor(job, false);

    job.Put(tape, BuildSeg2TapePreamble(job, head.Size(), blockLength));
    job.Put(tape, head.Data());
    Bytes buffer;
    for (int trace = 0; trace < job.record.m_nChannels; ++trace) {
        const ByteSpan descriptor = descriptors[trace];
        job.Put(tape, descriptor.first(kTraceHeadSize));
        job.Put(tape, descriptor.subspan(kTraceHeadSize));
        for (ByteReader data(TraceDataBlock(job, trace, buffer)); data.Remaining() > 0;)
            job.Put(tape, data.Take(std::min<std::size_t>(data.Remaining(), blockLength)));
        if (!job.result.Ok())
            return;
        job.ReportTracesWritten(trace + 1);
    }
    job.Check(tape.WriteFileMarks(1));
}
