#include "core/operator/messages.h"
#include "platform/drives.h"
#include "platform/text.h"
#include "storage/formats/samples/sample_conversion.h"
#include "storage/formats/segy/segy.h"

#include <fmt/printf.h>

#include <cmath>
#include <filesystem>
#include <limits>

using namespace SegY;

namespace {

constexpr std::size_t kCardWidth = 80;

// Code page 037, with an exclamation mark for the signs on which code pages disagree.
constexpr std::uint8_t kEbcdic[128] = {
    0x00, 0x01, 0x02, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x25, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, //
    0x00, 0x27, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //
    0x40, 0x5A, 0x7F, 0x7B, 0x5B, 0x6C, 0x50, 0x7D, 0x4D, 0x5D, 0x5C, 0x4E, 0x6B, 0x60, 0x4B, 0x61, //
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x5E, 0x4C, 0x7E, 0x6E, 0x6F, //
    0x7C, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, //
    0xD7, 0xD8, 0xD9, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0x5A, 0x5A, 0x5A, 0x5A, 0x6D, //
    0x5A, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, //
    0x97, 0x98, 0x99, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0x5A, 0x4F, 0x5A, 0x5A, 0x00, //
};

SegYLayout LayoutOf(const WriteJob& job, int maxSamples)
{
    const RecordSnapshot& record = job.record;
    return {LeadingInt(record.m_LineId),
            record.m_nChannels,
            std::min(record.m_nSamples, maxSamples),
            record.m_nSampleIntervalNs / 1000,
            job.options.integerSamples ? kIntegerFormat : kIbmFormat,
            record.m_bMetric};
}

// Whether records of the two layouts can share a file.
bool FitTogether(const SegYLayout& a, const SegYLayout& b)
{
    return a.traces == b.traces && a.samples == b.samples && a.intervalUs == b.intervalUs &&
           a.sampleFormat == b.sampleFormat;
}

Bytes BuildSegYTextHeader(const WriteJob& job, const SegYLayout& layout)
{
    const RecordSnapshot& record = job.record;
    const std::pair<std::size_t, std::string> cards[] = {
        {2, fmt::sprintf(" LINE NUMBER      %s ", record.m_LineId)},
        {4, fmt::sprintf(" INSTRUMENT   %s", job.profile.segYInstrument)},
        {5, fmt::sprintf(" TRACES/RECORD    %8d ", layout.traces)},
        {6, fmt::sprintf(" SAMPLE INTERVAL  %8ld usec  RECORD LEN   %7ld ", layout.intervalUs, layout.samples)},
        {8, fmt::sprintf(
                " LOW CUT   %4d HZ   HIGH CUT  %6d HZ  NOTCH  %3d HZ ", EffectiveFrequency(record, FilterType::LowCut),
                EffectiveFrequency(record, FilterType::HighCut), EffectiveFrequency(record, FilterType::Notch))},
    };
    ByteWriter out;
    out.Fill(kTextHeaderSize, ' ');
    for (const auto& [number, text] : cards)
        out.Seek((number - 1) * kCardWidth).Text(text, kCardWidth, ' ');

    Bytes header = out.Release();
    for (std::uint8_t& character : header)
        character = kEbcdic[character & 0x7F];
    return header;
}

Bytes BuildSegYBinaryHeader(const SegYLayout& layout)
{
    using namespace Binary;
    ByteWriter out(std::endian::big);
    out.Seek(kLineNumber).I32(layout.lineNumber);
    out.Seek(kTraces).U16(layout.traces);
    out.Seek(kInterval).U16(layout.intervalUs);
    out.Seek(kSamples).U16(layout.samples);
    out.Seek(kFormat).U16(layout.sampleFormat);
    out.Seek(kUnits).U16(layout.metric ? kMetres : kFeet);
    return out.Seek(kBinaryHeaderSize).Release();
}

// The fields that all traces of a record share.
void BuildSegYTraceHeader(ByteWriter& out, const WriteJob& job, const SegYLayout& layout)
{
    using namespace Trace;
    const RecordSnapshot& record = job.record;
    const std::tm time = record.GetLocalTime();
    out.Seek(kFileNumber).I32(job.fileNumber);
    out.Seek(kTraceKind).U16(1);
    out.Seek(kHorizontalStack).U16(record.m_StackCounts[0]);
    out.Seek(kCoordinateUnits).U16(1);
    out.Seek(kDelay).I16(record.m_nDelayMs);
    out.Seek(kSamples).U16(layout.samples);
    out.Seek(kInterval).U16(layout.intervalUs);
    out.Seek(kNotch).U16(EffectiveFrequency(record, FilterType::Notch));
    out.Seek(kLowCut).U16(EffectiveFrequency(record, FilterType::LowCut));
    out.Seek(kHighCut).U16(EffectiveFrequency(record, FilterType::HighCut));
    out.Seek(kYear)
        .U16(time.tm_year % 100)
        .U16(record.GetDayOfYear())
        .U16(time.tm_hour)
        .U16(time.tm_min)
        .U16(time.tm_sec);
    out.Seek(kTimeBasis).U16(1);
}

void SetCrosswellFields(ByteWriter& out, const RecordSnapshot& record, int trace)
{
    using namespace Trace;
    const CrosswellHeader& well = record.m_Crosswell;
    const std::int64_t depth = record.m_ReceiverDepths[trace];
    out.Seek(kSequence).I32(std::int64_t{well.traceSequence} + trace);
    out.Seek(kProfileChannel).I32(record.m_ProfileChannels[trace]);
    out.Seek(kShotNumber).I32(well.shotNumber);
    out.Seek(kReceiverDepth).I32(depth);
    out.Seek(kSourceDepth).I32(well.sourceDepth);
    out.Seek(kDepthBefore).I32(well.depthBefore);
    out.Seek(kReceiverDatum).I32(depth);
    out.Seek(kDepthAfter).I32(well.depthAfter);
    out.Seek(kDepthDifference).I32(depth - well.sourceDepth);
    out.Seek(kMidDepth).I32((depth + well.sourceDepth) / 2);
    out.Seek(kDepthScalar).I16(well.depthScalar);
    out.Seek(kSkew).I32(record.m_SkewsNs[trace]);
    out.Seek(kGainType).U16(1);
    out.Seek(kGain).U16(record.m_PreampGainsDb[trace]);
    out.Seek(kProfileGain).U16(record.m_ProfileGains[trace]);
    out.Seek(kProfile).U16(record.m_ProfileNumbers[trace]);
}

// The divisor that keeps a trace's positions as they are held: the smallest of 1, 10, 100, 1000 and 10,000 after which
// both read back equal, else the largest by which both still fit the field. The header states it as a negative
// coordinate scalar; a divisor of 1 is a scalar of 1.
int CoordinateDivisor(float source, float receiver)
{
    constexpr int kDivisors[] = {1, 10, 100, 1000, 10000};
    const auto fits = [](float position, int divisor) {
        return std::abs(static_cast<double>(position) * divisor) <= std::numeric_limits<std::int32_t>::max();
    };
    const auto kept = [](float position, int divisor) {
        const double stored = std::round(static_cast<double>(position) * divisor);
        return static_cast<float>(stored / divisor) == position;
    };
    int best = 1;
    for (const int divisor : kDivisors) {
        if (!fits(source, divisor) || !fits(receiver, divisor))
            break;
        best = divisor;
        if (kept(source, divisor) && kept(receiver, divisor))
            break;
    }
    return best;
}

void SetTraceFields(ByteWriter& out, const RecordSnapshot& record, int trace)
{
    using namespace Trace;
    out.Seek(kChannel).I32(record.m_ChannelNumbers[trace]);
    out.Seek(kVerticalStack).U16(record.m_StackCounts[trace]);
    if (record.m_Crosswell.enabled)
        return SetCrosswellFields(out, record, trace);
    const float source = record.m_fSourceLocation;
    const float receiver = record.m_ReceiverLocations[trace];
    const int divisor = CoordinateDivisor(source, receiver);
    out.Seek(kCoordinateScalar).I16(divisor == 1 ? 1 : -divisor);
    out.Seek(kSourceX).I32(static_cast<std::int32_t>(std::llround(static_cast<double>(source) * divisor)));
    out.Seek(kGroupX).I32(static_cast<std::int32_t>(std::llround(static_cast<double>(receiver) * divisor)));
}

void WriteTraces(WriteJob& job, BlockSink& sink, const SegYLayout& layout)
{
    // Each trace of a write has a block of its own, whose fixed fields are set once.
    const auto perWrite = static_cast<std::size_t>(TracesPerWrite(sink, TraceBlockSize(layout.samples)));
    std::vector<ByteWriter> blocks(std::min<std::size_t>(perWrite, static_cast<std::size_t>(layout.traces)),
                                   ByteWriter(std::endian::big));
    for (ByteWriter& block : blocks)
        BuildSegYTraceHeader(block, job, layout);
    std::vector<ByteSpan> batch;
    for (int first = 0; first < layout.traces; first += std::ssize(blocks)) {
        const int end = std::min(layout.traces, first + static_cast<int>(blocks.size()));
        batch.clear();
        for (int trace = first; trace < end; ++trace) {
            ByteWriter& block = blocks[static_cast<std::size_t>(trace - first)];
            SetTraceFields(block, job.record, trace);
            const std::span<const float> samples = job.record.m_Traces[trace].first(layout.samples);
            const std::span<std::uint8_t> data = block.Seek(kTraceHeaderSize).Claim(samples.size_bytes());
            if (layout.sampleFormat == kIbmFormat) {
                ConvertFloatToIbmUnscaled(samples, data);
            } else {
                std::ranges::copy(SampleBytes(samples), data.begin());
                RoundSamples(data);
                SwapBytes32(data);
            }
            batch.push_back(block.Data());
        }

        if (!job.PutAll(sink, batch)) {
            PostMessageBoxFmt({}, "ERROR WHILE WRITING TRACE DATA FOR CHANNEL %d OF FILE %d",
                              job.record.m_ChannelNumbers[first], job.fileNumber);
            return;
        }
        job.ReportTracesWritten(end);
    }
}

bool WriteHeaders(WriteJob& job, BlockSink& sink, const SegYLayout& layout)
{
    return job.Put(sink, BuildSegYTextHeader(job, layout)) && job.Put(sink, BuildSegYBinaryHeader(layout));
}

std::string DescribeLayout(const SegYLayout& layout)
{
    return fmt::sprintf("%d traces of %d samples every %d us in format %d", layout.traces, layout.samples,
                        layout.intervalUs, layout.sampleFormat);
}

// Where a record of this layout goes in an existing file; nothing when it would be out of step there, and `refusal`
// says why, after the file's name.
std::optional<std::int64_t> FindAppendPosition(const std::string& path, const SegYLayout& layout, std::string& refusal)
{
    // A pipe's open would wait for a writer, and the save with it.
    std::error_code unknown;
    if (std::filesystem::is_fifo(ResolvePath(path), unknown)) {
        refusal = "is a pipe";
        return std::nullopt;
    }
    FileBlocks file(ResolvePath(path), File::Mode::ReadRegular);
    Bytes header(kBinaryHeaderSize);
    IoStatus read = file ? kIoOk : file.Failure();
    if (read == kIoOk)
        read = file.Seek(kTextHeaderSize) ? ReadWholeBlock(file, header) : file.Failure();
    if (read == kBadFormat) {
        refusal = "has headers that are cut short";
        return std::nullopt;
    }
    if (read != kIoOk) {
        refusal = fmt::sprintf("cannot be read (%s)", std::generic_category().message(static_cast<int>(read)));
        return std::nullopt;
    }
    const auto stated = ParseSegYBinaryHeader(header);
    if (!stated) {
        refusal = "has a binary header that states no layout which is read";
        return std::nullopt;
    }
    if (!FitTogether(*stated, layout)) {
        refusal = fmt::sprintf("holds records of %s, not of %s", DescribeLayout(*stated), DescribeLayout(layout));
        return std::nullopt;
    }

    const std::size_t traceSize = TraceBlockSize(layout.samples);
    const std::uint64_t rest = (file.Size() - kSegYFirstRecordOffset) % (layout.traces * traceSize);
    const auto end = static_cast<std::int64_t>(file.Size() - rest);
    if (rest == 0)
        return end;

    // What a power cut left of a record may be cut off. Whole traces, or traces of another length, may be somebody's
    // data, so such a file is left as it is.
    header.resize(kTraceHeaderSize);
    const bool ours = rest < kTraceHeaderSize || (file.Seek(end) && ReadWholeBlock(file, header) == kIoOk &&
                                                  SamplesOfTrace(header) == layout.samples);
    if (ours && rest % traceSize != 0)
        return end;
    refusal = fmt::sprintf("ends in %d bytes that are not a part of a record of %s", rest, DescribeLayout(layout));
    return std::nullopt;
}

} // namespace

SegYTarget ChooseSegYTarget(const WriteJob& job, const RecordFolder& folder, const SegYDiskState& state)
{
    const std::string number = std::to_string(job.fileNumber);
    const SegYSettings& settings = job.record.m_SegY;
    // The reel's name comes from the parameter file, and must not lead out of the folder.
    const std::string reel =
        job.options.startSegYFile || !IsPlainFileName(settings.reelName) ? number : settings.reelName;
    if (job.options.startSegYFile || settings.newFile)
        return {reel, reel};

    const std::string title = state.reelName == reel ? state.title : reel;
    // A file that takes its records aside until it is named is looked for under its temporary name alone.
    const bool aside = job.options.segYAsideUntilNamed;
    if (aside ? !folder.IsSetAside(title) : !folder.Exists(title))
        return {reel, title};
    const std::string path = folder.PathOf(title) + (aside ? ".partial" : "");
    std::string refusal;
    const auto position = FindAppendPosition(path, LayoutOf(job, job.profile.segYMaxSamplesOnDisk), refusal);
    if (!position)
        return {reel, number, std::nullopt, path + " " + refusal};
    return {reel, title, position};
}

void WriteSegYRecordToDisk(WriteJob& job, BlockSink& file, bool withHeaders)
{
    const SegYLayout layout = LayoutOf(job, job.profile.segYMaxSamplesOnDisk);
    if (withHeaders && !WriteHeaders(job, file, layout))
        PostMessageBox("ERROR WRITING TEXT AND BINARY HEADER TO DISK");
    else
        WriteTraces(job, file, layout);
}

void WriteSegYFileToTape(WriteJob& job, TapeDevice& tape)
{
    const SegYLayout layout = LayoutOf(job, job.profile.segYMaxSamplesOnTape);
    const bool atBoundary = tape.IsTapeAtBoundary();
    if (job.options.startSegYFile || job.record.m_SegY.newFile || atBoundary ||
        !FitTogether(tape.m_SegYLastWritten, layout)) {
        if (!atBoundary)
            job.Check(tape.WriteFileMarks(1));
        WriteHeaders(job, tape, layout);
    }
    if (job.result.Ok())
        WriteTraces(job, tape, layout);
    // After half a record, the next one must not continue this file.
    tape.m_SegYCurrent = layout;
    tape.m_SegYLastWritten = job.result.Ok() ? layout : SegYLayout{};
}
