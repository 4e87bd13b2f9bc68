#include "model/limits.h"
#include "storage/formats/samples/sample_conversion.h"
#include "storage/formats/segy/segy.h"

#include <fmt/printf.h>
#include <map>

using namespace SegY;

namespace {

constexpr int kAssumedFilterSlope = 24;

// The coordinate scalar of a trace header: a positive one multiplies, a negative one divides, 0 leaves the value.
float ScaledCoordinate(ByteReader& in, std::size_t field)
{
    const int scalar = in.Seek(Trace::kCoordinateScalar).I16();
    const double value = in.Seek(field).I32();
    return static_cast<float>(scalar > 0 ? value * scalar : scalar < 0 ? value / -scalar : value);
}

// The values of the whole record, which its first trace states.
void ParseRecordFields(ReadJob& job, const SegYLayout& layout, ByteSpan header)
{
    using namespace Trace;
    CSeisData& record = job.record;
    job.BeginRecord();
    job.SizeRecord(layout.traces, SamplesOfRecord(header, layout));
    record.m_LineId = std::to_string(layout.lineNumber);
    record.m_bMetric = layout.metric;
    record.m_SegY.sampleFormat = layout.sampleFormat;
    record.m_nFileNumber = FileNumberOfTrace(header);

    ByteReader in(header, std::endian::big);
    const int intervalUs = in.Seek(kInterval).U16();
    record.m_nSampleIntervalNs = 1000 * (intervalUs != 0 ? intervalUs : layout.intervalUs);
    record.m_nDelayMs = in.Seek(kDelay).I16();
    job.TakeFilters({{FilterType::LowCut, in.Seek(kLowCut).U16(), kAssumedFilterSlope},
                     {FilterType::HighCut, in.Seek(kHighCut).U16(), kAssumedFilterSlope},
                     {FilterType::Notch, in.Seek(kNotch).U16(), kAssumedFilterSlope}});
    std::array<std::uint16_t, 5> time;
    in.Seek(kYear).ReadArray(time);
    // An impossible date leaves the stamp as it was, and the read goes on.
    static_cast<void>(record.SetTimeFromDayOfYear(time[0], time[1], time[2], time[3], time[4]));

    if (job.options.crosswellSurvey)
        record.m_Crosswell = {.enabled = true,
                              .traceSequence = in.Seek(kSequence).I32(),
                              .shotNumber = in.Seek(kShotNumber).I32(),
                              .sourceDepth = in.Seek(kSourceDepth).I32(),
                              .depthBefore = in.Seek(kDepthBefore).I32(),
                              .depthAfter = in.Seek(kDepthAfter).I32(),
                              .depthScalar = in.Seek(kDepthScalar).I16()};
    else
        record.m_fSourceLocation = ScaledCoordinate(in, kSourceX);
}

void ParseSegYTraceHeader(ReadJob& job, int trace, ByteSpan header)
{
    using namespace Trace;
    CSeisData& record = job.record;
    ByteReader in(header, std::endian::big);
    record.m_ChannelNumbers[trace] = static_cast<std::uint16_t>(in.Seek(kChannel).I32());
    record.m_ChannelFlags[trace] = ChannelFlag::kPresent;
    record.m_StackCounts[trace] = std::max<int>(in.Seek(kVerticalStack).U16(), 1);
    record.m_ScaleFactors[trace] = job.options.defaultScale;
    if (!job.options.crosswellSurvey) {
        record.m_ReceiverLocations[trace] = ScaledCoordinate(in, kGroupX);
        return;
    }
    record.m_ProfileChannels[trace] = static_cast<std::uint16_t>(in.Seek(kProfileChannel).I32());
    record.m_ReceiverDepths[trace] = in.Seek(kReceiverDepth).I32();
    record.m_SkewsNs[trace] = in.Seek(kSkew).I32();
    record.m_PreampGainsDb[trace] = in.Seek(kGain).U16();
    record.m_ProfileGains[trace] = in.Seek(kProfileGain).U16();
    record.m_ProfileNumbers[trace] = in.Seek(kProfile).U16();
}

SegYLayout ReadFileHeaders(FileBlocks& file)
{
    Bytes header(kBinaryHeaderSize);
    if (!file.Seek(kTextHeaderSize) || ReadWholeBlock(file, header) != kIoOk)
        throw ReadFailure{"ERROR READING FILE HEADER ON DISK"};
    const auto layout = ParseSegYBinaryHeader(header);
    if (!layout) {
        const int format = ByteReader(header, std::endian::big).Seek(Binary::kFormat).U16();
        if (!IsReadSampleFormat(format))
            throw ReadFailure{UnreadSampleFormat(format), kBadFormat, ReadEvent::WrongFormat};
        throw ReadFailure{"ERROR READING FILE HEADER ON DISK", kBadFormat, ReadEvent::WrongFormat};
    }
    return *layout;
}

} // namespace

bool IsReadSampleFormat(int code)
{
    return code == kIbmFormat || code == kIntegerFormat || code == kIeeeFormat;
}

std::string UnreadSampleFormat(int code)
{
    static const std::map<int, const char*> kNames = {{1, "4-byte IBM floating point"},
                                                      {2, "4-byte integers"},
                                                      {3, "2-byte integers"},
                                                      {4, "4-byte fixed point with gain"},
                                                      {5, "4-byte IEEE floating point"},
                                                      {6, "8-byte IEEE floating point"},
                                                      {7, "3-byte integers"},
                                                      {8, "1-byte integers"},
                                                      {9, "8-byte integers"},
                                                      {10, "4-byte unsigned integers"},
                                                      {11, "2-byte unsigned integers"},
                                                      {12, "8-byte unsigned integers"},
                                                      {15, "3-byte unsigned integers"},
                                                      {16, "1-byte unsigned integers"}};
    const auto name = kNames.find(code);
    return fmt::sprintf("SEG-Y SAMPLE FORMAT %d (%s) IS NOT READ: ONLY 4-BYTE IBM AND IEEE FLOATS AND 4-BYTE "
                        "INTEGERS ARE",
                        code, name != kNames.end() ? name->second : "UNKNOWN");
}

std::optional<SegYLayout> ParseSegYBinaryHeader(ByteSpan header)
{
    using namespace Binary;
    ByteReader in(header, std::endian::big);
    const SegYLayout layout{.lineNumber = in.Seek(kLineNumber).I32(),
                            .traces = in.Seek(kTraces).U16(),
                            .samples = in.Seek(kSamples).U16(),
                            .intervalUs = in.Seek(kInterval).U16(),
                            .sampleFormat = in.Seek(kFormat).U16(),
                            .metric = in.Seek(kUnits).U16() == kMetres};
    if (header.size() != kBinaryHeaderSize || layout.traces < 1 || layout.traces > kMaxChannels ||
        !IsReadSampleFormat(layout.sampleFormat))
        return std::nullopt;
    return layout;
}

int SamplesOfTrace(ByteSpan traceHeader)
{
    return ByteReader(traceHeader, std::endian::big).Seek(Trace::kSamples).U16();
}

int FileNumberOfTrace(ByteSpan traceHeader)
{
    return ByteReader(traceHeader, std::endian::big).Seek(Trace::kFileNumber).I32();
}

int SamplesOfRecord(ByteSpan traceHeader, const SegYLayout& layout)
{
    const int stated = SamplesOfTrace(traceHeader);
    return stated != 0 ? stated : layout.samples;
}

void ParseSegYTrace(ReadJob& job, const SegYLayout& layout, int trace, ByteSpan block)
{
    if (trace == 0)
        ParseRecordFields(job, layout, block);
    // A trace of another length means that the read is out of step with the file.
    const int samples = job.record.m_nSamples;
    if (block.size() < TraceBlockSize(samples) || SamplesOfRecord(block, layout) != samples ||
        job.record.m_nSampleIntervalNs == 0)
        throw ReadFailure{"ERROR WHILE READ TRACE DATA"};
    ParseSegYTraceHeader(job, trace, block);

    const std::span<float> values = job.Samples(trace);
    const ByteSpan stored = block.subspan(kTraceHeaderSize, values.size_bytes());
    if (layout.sampleFormat == kIbmFormat) {
        ConvertIbmToFloatUnscaled(stored, values);
    } else if (layout.sampleFormat == kIeeeFormat) {
        ConvertIeeeBigEndianToFloat(stored, values, 1.0f);
    } else {
        const std::span<std::uint8_t> words = SampleBytes(values);
        std::ranges::copy(stored, words.begin());
        SwapBytes32(words);
        ConvertIntToFloat(words);
    }
    job.TraceDone(trace, layout.traces);
}

void ReadSegYFile(ReadJob& job, FileBlocks& file)
{
    SegYSettings& settings = job.record.m_SegY;
    const SegYLayout layout = ReadFileHeaders(file);
    const std::int64_t position = settings.headersFollow ? kSegYFirstRecordOffset : settings.readPosition;
    const auto fileSize = static_cast<std::int64_t>(file.Size());
    if (position == fileSize)
        throw ReadFailure{"", kNoFurtherRecord, ReadEvent::EndOfData};
    if (position < kSegYFirstRecordOffset || position > fileSize || !file.Seek(position))
        throw ReadFailure{"ERROR WHILE POSITIONING FILE FOR READ"};

    Bytes block(kTraceHeaderSize);
    if (ReadWholeBlock(file, block) != kIoOk || !file.Seek(position))
        throw ReadFailure{"ERROR READING TRACE HEADER ON DISK"};
    block.resize(TraceBlockSize(SamplesOfRecord(block, layout)));
    const std::int64_t end = position + layout.traces * std::ssize(block);
    for (int trace = 0; trace < layout.traces; ++trace) {
        if (end > fileSize || ReadWholeBlock(file, block) != kIoOk)
            throw ReadFailure{"ERROR WHILE READ TRACE DATA"};
        ParseSegYTrace(job, layout, trace, block);
    }
    settings.headersFollow = false;
    settings.readPosition = end;
}
