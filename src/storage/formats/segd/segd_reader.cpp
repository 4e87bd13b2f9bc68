#include "core/operator/messages.h"
#include "model/limits.h"
#include "storage/formats/samples/sample_conversion.h"
#include "storage/formats/segd/segd.h"
#include "storage/formats/tape_position.h"

#include <fmt/printf.h>

using namespace SegD;

namespace {

constexpr std::size_t kMaxTapeHeaderBlock = 3424;

ReadFailure NotSegD()
{
    return {.event = ReadEvent::WrongFormat};
}

int ReadU24(ByteReader& in)
{
    const int high = in.U8();
    return high << 16 | in.U16();
}

// What the first block says of the headers as a whole.
struct HeaderBlocks {
    explicit HeaderBlocks(ByteSpan headers)
    {
        ByteReader in(headers, std::endian::big);
        format = BcdToInt(in.Seek(General::kFormatCode).U16());
        general = 1 + (in.Seek(General::kBlocksAndDay).U8() >> 4);
        channelSets = BcdToInt(in.Seek(General::kChannelSets).U8());
        external = BcdToInt(in.Seek(General::kExternalBlocks).U8());
        if (!in.Ok() || (format != kIeeeFormat && format != kIbmFormat) || channelSets == 0 ||
            external > kMaxExternalBlocks)
            throw NotSegD();
    }

    std::size_t Size() const { return kBlockSize * (general + channelSets + external); }

    int format;
    int general;
    int channelSets;
    int external;
};

int ReadSegDFileNumber(ByteSpan headers)
{
    ByteReader in(headers, std::endian::big);
    const std::uint16_t number = in.Seek(General::kFileNumber).U16();
    if (number == kExtendedFileNumber && HeaderBlocks(headers).general > 1)
        return ReadU24(in.Seek(General::kLongFileNumber));
    return BcdToInt(number);
}

int AssumeScanInterval(const FormatProfile& profile)
{
    if (!profile.segDAssumeScanInterval)
        throw NotSegD();
    static std::once_flag warned;
    std::call_once(warned, [] {
        PostMessageBox("BYTE 23 of file header which represents sample rate in increment of 1/16ms is set to invalid "
                       "value.\nThe sample rate was not supported by SEGD format during writing\nThe default 62.5 us "
                       "will be used instead");
    });
    return 1;
}

// Takes the headers and then the traces of one record, wherever they come from.
class SegDReader {
public:
    SegDReader(ReadJob& job, ByteSpan headers) : m_job(job), m_record(job.record), m_blocks(headers)
    {
        if (headers.size() < m_blocks.Size())
            throw ReadFailure{};
        job.BeginRecord();
        m_record.m_nFileNumber = ReadSegDFileNumber(headers);
        ByteReader in(headers);
        ParseSegDGeneralHeader(in.Take(kBlockSize * m_blocks.general));
        ParseSegDChannelSetHeaders(in.Take(kBlockSize * m_blocks.channelSets));
        m_record.m_SerialString = in.Text(kBlockSize * m_blocks.external);
        m_record.m_bSerialInput = m_blocks.external > 0;
        // So that the record is written again as it was.
        m_record.m_SegD = {m_blocks.format, m_blocks.general > 1 ? 1 : 0, m_blocks.channelSets == 1,
                           m_blocks.external > 0, m_blocks.external};
    }

    int Traces() const { return m_traces; }
    std::size_t TraceBlockSize(std::size_t extensions) const
    {
        return kTraceHeaderSize + kBlockSize * extensions + 4 * static_cast<std::size_t>(m_samples);
    }
    static std::size_t Extensions(ByteSpan traceBlock) { return ByteReader(traceBlock).Seek(Trace::kExtensions).U8(); }

    void SizeRecord() { m_job.SizeRecord(m_traces, m_samples); }

    void ParseSegDTrace(int trace, ByteSpan block)
    {
        if (block.size() < TraceBlockSize(Extensions(block)))
            throw ReadFailure{};
        ByteReader in(block, std::endian::big);
        m_record.m_ChannelFlags[trace] = m_setFlags[in.Seek(Trace::kChannelSet).U8() == 1 ? 0 : 1];
        m_record.m_ChannelNumbers[trace] = BcdToInt(in.Seek(Trace::kChannel).U16());
        m_record.m_SkewsNs[trace] = std::lround(m_record.m_nSampleIntervalNs / 256.0 * in.Seek(Trace::kSkew).U8());
        m_record.m_StackCounts[trace] = m_stack;
        m_record.m_ScaleFactors[trace] = m_scale;

        const auto convert = m_blocks.format == kIbmFormat ? ConvertIbmToFloat : ConvertIeeeBigEndianToFloat;
        convert(block.subspan(kTraceHeaderSize + kBlockSize * Extensions(block)), m_job.Samples(trace), m_scale);
        m_job.TraceDone(trace, m_traces);
    }

private:
    void ParseSegDGeneralHeader(ByteSpan header)
    {
        using namespace General;
        ByteReader in(header, std::endian::big);
        const int year = BcdToInt(in.Seek(kYear).U8());
        const int day = BcdToInt(in.Seek(kBlocksAndDay).U16() & 0xFFF);
        const int time[] = {BcdToInt(in.Seek(kHour).U8()), BcdToInt(in.U8()), BcdToInt(in.U8())};
        // An impossible date leaves the stamp as it was, and the read goes on.
        static_cast<void>(m_record.SetTimeFromDayOfYear(year, day, time[0], time[1], time[2]));

        int scanInterval = in.Seek(kScanInterval).U8();
        if (scanInterval == 0)
            scanInterval = AssumeScanInterval(m_job.options.profile);
        m_record.m_nSampleIntervalNs = scanInterval * kScanIntervalUnitNs;

        const bool secondBlock = m_blocks.general > 1;
        const unsigned length = in.Seek(kRecordLength).U16() & 0xFFF;
        const int lengthMs =
            length == kExtendedLength && secondBlock ? ReadU24(in.Seek(kLengthMs)) : LengthUnitsToMs(BcdToInt(length));
        m_samples = SamplesInLength(lengthMs, scanInterval);

        const float scale = secondBlock ? ByteReader(header).Seek(kScale).F32() : 0.0f;
        m_scale = std::isnormal(scale) ? scale : m_job.options.defaultScale;
    }

    // Only the first two sets count, and the first speaks for both.
    void ParseSegDChannelSetHeaders(ByteSpan headers)
    {
        using namespace ChannelSet;
        ByteReader in(headers, std::endian::big);
        for (int set = 0; set < std::min(m_blocks.channelSets, 2); ++set) {
            m_traces += BcdToInt(in.Seek(set * kBlockSize + kChannels).U16());
            if ((in.Seek(set * kBlockSize + kType).U8() & 0xF0) == kAuxSet)
                m_setFlags[set] |= ChannelFlag::kAux;
        }
        if (m_traces < 1 || m_traces > kMaxChannels)
            throw NotSegD();
        m_record.m_nDelayMs = 2 * in.Seek(kStartTime).U16();
        m_stack = std::max<int>(in.Seek(kVerticalStack).U8(), 1);

        CFilt alias{FilterType::HighCut, BcdToInt(in.Seek(kAliasFilter).U16()), BcdToInt(in.U16())};
        if (alias.m_nFrequency >= 5e8 / m_record.m_nSampleIntervalNs - 0.5)
            alias = {};
        m_job.TakeFilters({alias,
                           {FilterType::LowCut, BcdToInt(in.Seek(kLowCutFilter).U16()), BcdToInt(in.U16())},
                           {FilterType::Notch, BcdToInt(in.Seek(kNotches).U16()) / 10},
                           {FilterType::Notch, BcdToInt(in.U16()) / 10}});
    }

    ReadJob& m_job;
    CSeisData& m_record;
    HeaderBlocks m_blocks;
    int m_traces = 0;
    int m_samples = 0;
    int m_stack = 1;
    float m_scale = 0;
    std::array<std::uint16_t, 2> m_setFlags{ChannelFlag::kPresent, ChannelFlag::kPresent};
};

// A block of at most `room` bytes, which becomes the size of what came.
IoStatus ReadTapeBlock(TapeDevice& tape, Bytes& block, std::size_t room)
{
    block.resize(room);
    std::size_t count = 0;
    const IoStatus status = tape.ReadBlock(block, count);
    block.resize(status == kIoOk ? count : 0);
    return status;
}

void ParseSegDRecord(ReadJob& job, TapeDevice& tape, ByteSpan headers)
{
    SegDReader reader(job, headers);
    reader.SizeRecord();
    Bytes block;
    for (int trace = 0; trace < reader.Traces(); ++trace) {
        const std::size_t room = reader.TraceBlockSize(trace == 0 ? 1 : SegDReader::Extensions(block));
        if (const IoStatus status = ReadTapeBlock(tape, block, room))
            throw InRecordFailure(status);
        reader.ParseSegDTrace(trace, block);
    }
    job.record.m_FileName = std::to_string(job.record.m_nFileNumber);
    ReadClosingFileMark(tape);
}

// Reads on until the block has grown to the size.
void ReadUpTo(FileBlocks& file, Bytes& block, std::size_t size)
{
    const std::size_t have = block.size();
    block.resize(size);
    if (const IoStatus status = ReadWholeBlock(file, std::span(block).subspan(have)))
        throw ReadFailure{.status = status};
}

} // namespace

void ReadSegDFile(ReadJob& job, FileBlocks& file)
{
    Bytes block(kBlockSize);
    if (ReadWholeBlock(file, block) != kIoOk)
        throw NotSegD();
    ReadUpTo(file, block, HeaderBlocks(block).Size());

    SegDReader reader(job, block);
    if (block.size() + reader.Traces() * reader.TraceBlockSize(0) > file.Size())
        throw ReadFailure{};
    reader.SizeRecord();
    for (int trace = 0; trace < reader.Traces(); ++trace) {
        block.clear();
        ReadUpTo(file, block, reader.TraceBlockSize(0));
        ReadUpTo(file, block, reader.TraceBlockSize(SegDReader::Extensions(block)));
        reader.ParseSegDTrace(trace, block);
    }
}

void ReadSegDTapeFileRelative(ReadJob& job, TapeDevice& tape, int count)
{
    SpaceFiles(job, tape, count);
    Bytes headers;
    // A file mark in place of a file's headers is the end of the recorded data.
    if (const IoStatus status = ReadTapeBlock(tape, headers, kMaxTapeHeaderBlock))
        throw TapeFailure(status, "Unable to read tape    %x");
    ParseSegDRecord(job, tape, headers);
}

void ReadSegDTapeFileByNumber(ReadJob& job, TapeDevice& tape, int fileNumber)
{
    for (Bytes headers;;) {
        if (const IoStatus status = ReadTapeBlock(tape, headers, kMaxTapeHeaderBlock))
            throw TapeFailure(status, "Unable to read file header %x");
        if (ReadSegDFileNumber(headers) == fileNumber)
            return ParseSegDRecord(job, tape, headers);
        SkipFile(job, tape, ReadSegDFileNumber(headers));
    }
}
