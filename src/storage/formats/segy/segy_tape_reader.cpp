#include "storage/formats/segy/segy.h"
#include "storage/formats/tape_position.h"

#include <fmt/printf.h>

using namespace SegY;
using enum TapeDevice::SpaceCode;

namespace {

constexpr int kMaxMarksBetweenFiles = 11;
constexpr std::size_t kLargestUsualBlock = 65532;

// Walks a SEG-Y tape by records. Nothing parts the records of a file, so it counts blocks; and it knows a file's
// headers when it meets them, so it may start wherever a record or a file does.
class SegYTape {
public:
    SegYTape(ReadJob& job, TapeDevice& tape) : m_job(job), m_tape(tape), m_layout(tape.m_SegYCurrent) {}

    // Passes file marks and headers, and reads the first trace of the next record.
    IoStatus EnterRecord()
    {
        IoStatus status = ReadBlock();
        for (int marks = 0; IsFileMark(status) && marks < kMaxMarksBetweenFiles; ++marks)
            status = ReadBlock();
        if (status == kIoOk && IsHeader(kTextHeaderSize)) {
            if ((status = ReadBlock()) != kIoOk)
                return status;
            m_layout = ParseSegYBinaryHeader(m_block).value_or(SegYLayout{});
            if (m_layout.traces == 0 && m_block.size() > Binary::kFormat + 1) {
                const int format = ByteReader(m_block, std::endian::big).Seek(Binary::kFormat).U16();
                if (!IsReadSampleFormat(format))
                    throw ReadFailure{UnreadSampleFormat(format), kBadFormat, ReadEvent::WrongFormat};
            }
            status = ReadBlock();
        }
        if (status == kIoOk && m_layout.traces == 0)
            throw ReadFailure{fmt::sprintf("Unable to read file header %x", kBadFormat), kBadFormat,
                              ReadEvent::WrongFormat};
        return status;
    }

    // These three are for the record that has been entered.
    int FileNumber() const { return FileNumberOfTrace(m_block); }

    IoStatus PassRecord()
    {
        const IoStatus status = m_layout.traces > 1 ? m_tape.TapeSpace(Blocks, m_layout.traces - 1) : kIoOk;
        return IsFileMark(status) ? kIoOk : status;
    }

    void ReadRecord()
    {
        for (int trace = 0; trace < m_layout.traces; ++trace) {
            if (const IoStatus status = trace == 0 ? kIoOk : ReadBlock())
                throw TapeFailure(status, fmt::sprintf("Unable to read trace %d on file   %%x", trace + 1).c_str());
            ParseSegYTrace(m_job, m_layout, trace, m_block);
        }
        m_job.record.m_FileName = std::to_string(m_job.record.m_nFileNumber);
        m_job.record.m_SegY.headersFollow = PassFileMarks();
    }

    // To the start of the record before this place.
    IoStatus StepBack()
    {
        bool inAnotherFile = false;
        for (;;) {
            IoStatus status = m_tape.TapeSpace(Blocks, -1);
            if (IsFileMark(status)) {
                inAnotherFile = true;
                continue;
            }
            if (status != kIoOk || (status = ReadBlock()) != kIoOk)
                return status;
            if (!IsHeader(kTextHeaderSize) && !IsHeader(kBinaryHeaderSize))
                break;
            if ((status = m_tape.TapeSpace(Blocks, -1)) != kIoOk)
                return status;
        }
        if (inAnotherFile)
            LearnLayoutOfThisFile();
        return m_layout.traces > 0 ? m_tape.TapeSpace(Blocks, -m_layout.traces) : kBadFormat;
    }

private:
    IoStatus ReadBlock()
    {
        m_buffer.resize(std::max(kLargestUsualBlock, TraceBlockSize(m_layout.samples)));
        std::size_t count = 0;
        const IoStatus status = m_tape.ReadBlock(m_buffer, count);
        m_block = ByteSpan(m_buffer).first(status == kIoOk ? count : 0);
        return status;
    }

    // A trace can be as long as a header, but then it states that length.
    bool IsHeader(std::size_t size) const
    {
        return m_block.size() == size && TraceBlockSize(SamplesOfTrace(m_block)) != size;
    }

    // From the end of a file to its headers and back.
    void LearnLayoutOfThisFile()
    {
        const IoStatus status = m_tape.TapeSpace(FileMarks, -1);
        if (status != kIoOk && !IsEndOfMedium(status))
            throw PositioningFailure(status);
        if (const IoStatus entered = EnterRecord())
            throw PositioningFailure(entered);
        SpaceOrFail(m_tape, FileMarks, 1);
        SpaceOrFail(m_tape, FileMarks, -1);
    }

    // Stops before the next block of data. True when a file has ended on the way.
    bool PassFileMarks()
    {
        int marks = 0;
        IoStatus status = kIoOk;
        while (marks < kMaxMarksBetweenFiles && IsFileMark(status = m_tape.TapeSpace(Blocks, 1)))
            ++marks;
        if (status == kIoOk)
            SpaceOrFail(m_tape, Blocks, -1);
        return marks > 0;
    }

    ReadJob& m_job;
    TapeDevice& m_tape;
    SegYLayout& m_layout;
    Bytes m_buffer;
    ByteSpan m_block;
};

// Beyond the end of the data it tells the operator and stops before the last record.
void SkipForward(const ReadJob& job, SegYTape& tape, int records)
{
    IoStatus status = kIoOk;
    for (; records > 0 && status == kIoOk; --records)
        if ((status = tape.EnterRecord()) == kIoOk)
            status = tape.PassRecord();
    if (IsOffTheData(status)) {
        job.Announce(EndOfMediaFailure(status));
        status = tape.StepBack();
    }
    if (status != kIoOk)
        throw PositioningFailure(status);
}

// Beyond the beginning of the tape it tells the operator and stays there.
void SkipBackward(const ReadJob& job, SegYTape& tape, int records)
{
    IoStatus status = kIoOk;
    for (; records > 0 && status == kIoOk; --records)
        status = tape.StepBack();
    if (IsEndOfMedium(status))
        job.Announce(PositioningFailure(status));
    else if (status != kIoOk)
        throw PositioningFailure(status);
}

} // namespace

void ReadSegYTapeFileRelative(ReadJob& job, TapeDevice& device, int count)
{
    SegYTape tape(job, device);
    if (count > 0)
        SkipForward(job, tape, count);
    else if (count < -1)
        SkipBackward(job, tape, -(count + 1));

    IoStatus status = count == -1 ? device.TapeSpace(FileMarks, 1) : kIoOk;
    if (status == kIoOk)
        status = tape.EnterRecord();
    if (status != kIoOk)
        throw IsOffTheData(status) ? EndOfMediaFailure(status) : TapeFailure(status, "Unable to read trace header %x");
    tape.ReadRecord();
}

void ReadSegYTapeFileByNumber(ReadJob& job, TapeDevice& device, int fileNumber)
{
    SegYTape tape(job, device);
    IoStatus status = kIoOk;
    while (status == kIoOk && (status = tape.EnterRecord()) == kIoOk) {
        if (tape.FileNumber() == fileNumber)
            return tape.ReadRecord();
        job.Report(ReadEvent::SkippedFile, tape.FileNumber());
        status = tape.PassRecord();
    }
    throw TapeFailure(status, "Unable to read file header %x");
}
