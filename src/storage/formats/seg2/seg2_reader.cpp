#include "model/limits.h"
#include "platform/text.h"
#include "storage/formats/samples/sample_conversion.h"
#include "storage/formats/seg2/seg2.h"
#include "storage/formats/seg2/seg2_strings.h"
#include "storage/formats/tape_position.h"

#include <fmt/printf.h>
#include <sys/uio.h>

#include <cerrno>

using namespace Seg2;

namespace {

constexpr std::size_t kMaxFileDescriptor = 203200;

ReadFailure BadDescriptor(const char* kind)
{
    return {fmt::sprintf("INVALID FORMAT WHEN PARSING %s DESCRIPTOR", kind)};
}

struct FileDescriptor {
    std::size_t pointerBytes;
    int traces;
    std::string lineTerminator;
};

FileDescriptor ParseSeg2FileDescriptor(ByteSpan block)
{
    ByteReader in(block);
    const std::uint16_t id = in.U16();
    FileDescriptor file{in.Skip(2).U16(), in.U16()};
    const std::size_t terminatorSize = in.Skip(3).U8();
    file.lineTerminator = in.Text(std::min<std::size_t>(terminatorSize, 2));
    if (!in.Seek(kFixedPartSize).Ok() || id != kFileDescriptorId || file.traces < 1 || file.traces > kMaxChannels)
        throw BadDescriptor("FILE");
    return file;
}

struct TraceDescriptor {
    std::uint16_t id;
    std::size_t blockSize;
    std::size_t samples;
    SampleFormat format;

    std::size_t DataSize() const
    {
        return format == SampleFormat::Packed20Bit ? Seg2Format3Size(samples) : 4 * samples;
    }
};

// Fields that the bytes do not reach are 0.
TraceDescriptor ParseSeg2TraceDescriptor(ByteSpan block)
{
    ByteReader in(block);
    return {in.U16(), in.U16(), in.Skip(4).U32(), in.Read<SampleFormat>()};
}

// Takes the blocks of one record, wherever they come from.
class Seg2Reader {
public:
    Seg2Reader(ReadJob& job, const FileDescriptor& file, ByteSpan fileStrings)
        : m_job(job), m_record(job.record), m_traces(file.traces), m_strings(job.record, file.lineTerminator)
    {
        job.BeginRecord();
        // What a file does not state is the default, never what the record held before.
        m_record.m_bMetric = false;
        m_record.m_fSourceLocation = 0;
        std::ranges::fill(m_record.m_ReceiverLocations, 0.0f);
        m_strings.ParseSeg2Strings(fileStrings, Seg2StringParser::kFileDescriptor);
    }

    // `readData` fills the buffer that it is given with the trace's data block.
    template <class ReadData>
    void ReadTrace(int trace, ByteSpan descriptorBlock, ReadData readData)
    {
        const TraceDescriptor descriptor = ParseSeg2TraceDescriptor(descriptorBlock);
        if (descriptor.id != kTraceDescriptorId || descriptor.blockSize < kFixedPartSize ||
            descriptor.blockSize > descriptorBlock.size() || descriptor.format < SampleFormat::Integer ||
            descriptor.format > SampleFormat::Float)
            throw BadDescriptor("TRACE");
        const std::span<float> samples = MakeRoom(trace, descriptor.samples);
        TakeStrings(trace, descriptorBlock.first(descriptor.blockSize).subspan(kFixedPartSize));

        if (descriptor.format == SampleFormat::Packed20Bit) {
            Bytes packed(descriptor.DataSize());
            readData(std::span(packed));
            UnpackSeg2Format3(packed, samples);
        } else {
            readData(SampleBytes(samples));
            if (descriptor.format == SampleFormat::Integer)
                ConvertIntToFloat(SampleBytes(samples));
        }
        m_job.TraceDone(trace, m_traces);
    }

private:
    // The record is as long as its longest trace, and the others end in zeros. Only the first can enlarge its buffers.
    std::span<float> MakeRoom(int trace, std::size_t samples)
    {
        const std::size_t before = m_record.m_nSamples;
        if (trace > 0 && samples > static_cast<std::size_t>(m_record.AllocatedSamples()))
            throw BadDescriptor("TRACE");
        m_job.SizeRecord(m_traces, static_cast<std::int64_t>(std::max(samples, before)));
        for (int earlier = 0; earlier < trace && samples > before; ++earlier)
            std::ranges::fill(m_job.Samples(earlier).subspan(before), 0.0f);
        std::ranges::fill(m_job.Samples(trace).subspan(samples), 0.0f);
        return m_job.Samples(trace).first(samples);
    }

    void TakeStrings(int trace, ByteSpan strings)
    {
        m_record.m_ChannelNumbers[trace] = static_cast<std::uint16_t>(trace + 1);
        m_record.m_ChannelFlags[trace] = ChannelFlag::kPresent;
        m_record.m_StackCounts[trace] = 1;
        m_record.m_ScaleFactors[trace] = m_job.options.defaultScale;
        m_strings.ParseSeg2Strings(strings, trace);
        if (m_record.m_nSampleIntervalNs <= 0)
            throw BadDescriptor("TRACE");
    }

    ReadJob& m_job;
    CSeisData& m_record;
    int m_traces;
    Seg2StringParser m_strings;
};

// A disk file read from front to back. Each read of samples also takes as many of the bytes that follow them as the
// last trace descriptor had, which is where the next descriptor usually stands, so that a trace costs one system call.
// It seeks only where the next block is not where the last one ended.
class Seg2FileBlocks {
public:
    explicit Seg2FileBlocks(FileBlocks& file) : m_file(file), m_size(file.Size()) {}

    std::uint64_t Size() const { return m_size; }

    // Grows `head`, which holds the start of the file, by what the file holds up to `size` bytes.
    IoStatus ExtendHead(Bytes& head, std::size_t size)
    {
        const std::size_t held = head.size();
        if (size <= held)
            return kIoOk;
        head.resize(size);
        const std::size_t count = ReadUpTo(std::span(head).subspan(held));
        head.resize(held + count);
        return m_error;
    }

    // The trace descriptor at `pointer`, into a buffer that it reuses.
    void ReadTraceDescriptor(std::uint64_t pointer, Bytes& block)
    {
        if (pointer > m_size || !SeekTo(pointer))
            throw ReadFailure{"Error while seeking trace position"};
        block.resize(kFixedPartSize);
        if (!Read(block))
            throw ReadFailure{"Error while reading trace descriptor"};
        const TraceDescriptor descriptor = ParseSeg2TraceDescriptor(block);
        if (descriptor.id != kTraceDescriptorId)
            throw ReadFailure{"Trace descriptor block ID does not match"};
        block.resize(std::max(descriptor.blockSize, kFixedPartSize));
        if (!Read(std::span(block).subspan(kFixedPartSize)))
            throw ReadFailure{"Error while reading trace descriptor"};
        m_lookAhead = std::min(block.size(), kMostLookAhead);
    }

    // All of the buffer, or false.
    bool Read(std::span<std::uint8_t> buffer) { return ReadUpTo(buffer) == buffer.size(); }

private:
    static constexpr std::size_t kMostLookAhead = 4096;

    bool SeekTo(std::uint64_t position)
    {
        if (position >= m_at && position - m_at <= m_ahead.size()) {
            m_ahead = m_ahead.subspan(position - m_at);
            m_at = position;
            return true;
        }
        m_ahead = {};
        m_at = position;
        return m_file.Seek(position);
    }

    // What the file holds of the buffer's length, taking what was read ahead first.
    std::size_t ReadUpTo(std::span<std::uint8_t> buffer)
    {
        const std::size_t taken = std::min(buffer.size(), m_ahead.size());
        std::copy_n(m_ahead.begin(), taken, buffer.begin());
        m_ahead = m_ahead.subspan(taken);
        std::size_t done = taken;
        while (done < buffer.size()) {
            m_store.resize(m_lookAhead);
            iovec parts[] = {{buffer.data() + done, buffer.size() - done}, {m_store.data(), m_store.size()}};
            const ssize_t count = TEMP_FAILURE_RETRY(readv(m_file.Handle(), parts, m_store.empty() ? 1 : 2));
            if (count <= 0) {
                m_error = count < 0 ? static_cast<IoStatus>(errno) : kIoOk;
                break;
            }
            const std::size_t into = std::min(static_cast<std::size_t>(count), buffer.size() - done);
            done += into;
            m_ahead = std::span(m_store).first(static_cast<std::size_t>(count) - into);
        }
        m_at += done;
        return done;
    }

    FileBlocks& m_file;
    std::uint64_t m_size;
    std::uint64_t m_at = 0;                // where the next read begins
    std::span<const std::uint8_t> m_ahead; // the bytes from there that were read ahead
    Bytes m_store;                         // which holds them
    std::size_t m_lookAhead = 0;
    IoStatus m_error = kIoOk;
};

struct Preamble {
    int fileDescriptorSize;
    int traceDescriptorSize;
    int blockLength;
    std::string name;
};

Preamble ReadSeg2TapePreamble(TapeDevice& tape)
{
    Bytes block(kPreambleSize);
    if (const IoStatus status = ReadWholeBlock(tape, block))
        throw TapeFailure(status, "Unable to read file header %x");

    ByteReader in(block);
    const auto number = [&in] { return LeadingInt(in.Text(kPreambleNumberWidth)); };
    Preamble preamble{number(), number(), number()};
    const auto within = [](int value, int least, int most) { return value >= least && value <= most; };
    if (!within(preamble.fileDescriptorSize, kFixedPartSize, kMaxFileDescriptor) ||
        !within(preamble.blockLength, 1, kMaxTapeBlock) ||
        !(preamble.traceDescriptorSize == kVaryingLength ||
          within(preamble.traceDescriptorSize, kFixedPartSize, 65535)))
        throw ReadFailure{
            fmt::sprintf("INVALID FILE PREAMBLE %d %d", preamble.fileDescriptorSize, preamble.blockLength)};

    const std::string text = in.Seek(kPreambleNameOffset).Text(kPreambleSize - kPreambleNameOffset);
    if (text.find(' ') == text.npos)
        throw ReadFailure{fmt::sprintf("INVALID FILE PREAMBLE  %s", text)};
    preamble.name = text.substr(0, text.find(' '));
    return preamble;
}

// A failed read of the file descriptor names the drive's own error text; of a later block, what cut the record short
// or what the drive says, in words.
enum class InRecord : bool { No, Yes };

void ReadTapeBlock(TapeDevice& tape, std::span<std::uint8_t> block, InRecord inRecord = InRecord::Yes)
{
    const IoStatus status = ReadWholeBlock(tape, block);
    if (status == kIoOk)
        return;
    if (status != kBadFormat && inRecord == InRecord::Yes)
        throw InRecordFailure(status);
    throw ReadFailure{fmt::sprintf("%s DURING TAPE READ", status == kBadFormat ? "SHORT BLOCK" : tape.GetErrorText()),
                      status};
}

Bytes ReadSeg2TraceDescriptorFromTape(TapeDevice& tape, const Preamble& preamble)
{
    const bool inTwoBlocks = preamble.traceDescriptorSize == kVaryingLength;
    Bytes block(inTwoBlocks ? kTraceHeadSize : preamble.traceDescriptorSize);
    ReadTapeBlock(tape, block);
    if (inTwoBlocks) {
        const TraceDescriptor head = ParseSeg2TraceDescriptor(block);
        if (head.id != kTraceDescriptorId || head.blockSize < kFixedPartSize)
            throw BadDescriptor("TRACE");
        block.resize(head.blockSize);
        ReadTapeBlock(tape, std::span(block).subspan(kTraceHeadSize));
    }
    return block;
}

void ReadSeg2RecordFromTape(ReadJob& job, TapeDevice& tape, const Preamble& preamble)
{
    Bytes head(preamble.fileDescriptorSize);
    ReadTapeBlock(tape, head, InRecord::No);
    const FileDescriptor descriptor = ParseSeg2FileDescriptor(head);

    Seg2Reader reader(job, descriptor, ByteSpan(head).subspan(kFixedPartSize));
    for (int trace = 0; trace < descriptor.traces; ++trace)
        reader.ReadTrace(trace, ReadSeg2TraceDescriptorFromTape(tape, preamble), [&](std::span<std::uint8_t> data) {
            for (std::size_t length = 0; !data.empty(); data = data.subspan(length)) {
                length = std::min<std::size_t>(data.size(), preamble.blockLength);
                ReadTapeBlock(tape, data.first(length));
            }
        });
    job.record.m_nFileNumber = LeadingInt(preamble.name);
    job.record.m_FileName = preamble.name.substr(0, preamble.name.find('.'));
    ReadClosingFileMark(tape);
}

} // namespace

void ReadSeg2File(ReadJob& job, FileBlocks& disk)
{
    Seg2FileBlocks file(disk);
    // The file descriptor is read as far as the first trace, so that the traces follow without a seek.
    Bytes head;
    if (file.ExtendHead(head, kFixedPartSize) != kIoOk || head.size() < kFixedPartSize)
        throw ReadFailure{"Error while reading file descriptor"};
    ByteReader in(head);
    if (in.U16() != kFileDescriptorId)
        throw ReadFailure{"File descriptor block ID does not match", kBadFormat, ReadEvent::WrongFormat};

    const FileDescriptor descriptor = ParseSeg2FileDescriptor(head);
    std::vector<std::uint32_t> pointers(descriptor.traces);
    const std::size_t stringsAt = kFixedPartSize + descriptor.pointerBytes;
    if (file.ExtendHead(
            head, std::min(std::max(stringsAt, kFixedPartSize + pointers.size() * 4), kMaxFileDescriptor)) != kIoOk)
        throw ReadFailure{"Error while reading file descriptor"};
    in = ByteReader(head);
    in.Seek(kFixedPartSize).ReadArray(pointers);
    if (in.Position() > stringsAt || !in.Seek(stringsAt).Ok() || std::ranges::min(pointers) < stringsAt)
        throw BadDescriptor("FILE");
    if (file.ExtendHead(head, std::min<std::size_t>(pointers[0], kMaxFileDescriptor)) != kIoOk)
        throw ReadFailure{"Error while reading file descriptor"};
    in = ByteReader(head);
    in.Seek(stringsAt);

    Seg2Reader reader(job, descriptor, in.Take(std::min(pointers[0] - stringsAt, in.Remaining())));
    Bytes block;
    for (int trace = 0; trace < descriptor.traces; ++trace) {
        const auto failure = [trace] {
            return ReadFailure{fmt::sprintf("Error while reading data on channel %d", trace + 1)};
        };
        file.ReadTraceDescriptor(pointers[trace], block);
        // Traces may differ in length, but no count may make the record far larger than its file.
        if (ParseSeg2TraceDescriptor(block).DataSize() * descriptor.traces > 16 * file.Size())
            throw failure();
        reader.ReadTrace(trace, block, [&](std::span<std::uint8_t> data) {
            if (!file.Read(data))
                throw failure();
        });
    }
}

void ReadSeg2TapeFileRelative(ReadJob& job, TapeDevice& tape, int count)
{
    SpaceFiles(job, tape, count);
    ReadSeg2RecordFromTape(job, tape, ReadSeg2TapePreamble(tape));
}

void ReadSeg2TapeFileByNumber(ReadJob& job, TapeDevice& tape, int fileNumber)
{
    Preamble preamble = ReadSeg2TapePreamble(tape);
    for (; !EqualNoCase(preamble.name, fmt::sprintf("%d.dat", fileNumber)); preamble = ReadSeg2TapePreamble(tape))
        SkipFile(job, tape, LeadingInt(preamble.name));
    ReadSeg2RecordFromTape(job, tape, preamble);
}
