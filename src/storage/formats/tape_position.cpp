#include "storage/formats/tape_position.h"

#include <fmt/printf.h>

using enum TapeDevice::SpaceCode;

ReadFailure PositioningFailure(IoStatus status)
{
    return {fmt::sprintf("Unable to position tape for file read %x", status), status};
}

ReadFailure EndOfMediaFailure(IoStatus status)
{
    return {fmt::sprintf("At end of media, unable to position tape for read %x", status), status, ReadEvent::EndOfData};
}

namespace {

// The sense key of a tape command that ended in a check condition; none for any other status.
std::optional<int> SenseKey(IoStatus status)
{
    constexpr IoStatus kCheckCondition = 0x00020004; // target status 2, request status 4
    if ((status & 0x00FF00FF) != kCheckCondition)
        return std::nullopt;
    return static_cast<int>(status >> 24 & 0x0F);
}

} // namespace

std::optional<std::string> TapeStatusWords(IoStatus status)
{
    if (IsEndOfMedium(status))
        return "the tape is full";
    if (IsFileMark(status))
        return "the tape holds a file mark there";
    if (IsBlankCheck(status))
        return "the tape holds no recorded data there";
    switch (SenseKey(status).value_or(-1)) {
    case 2: return "the tape drive is not ready";
    case 3: return "the tape cannot be read or written there";
    case 4: return "the tape drive reports a fault of its own";
    case 6: return "the tape was changed";
    case 7: return "the tape is write-protected";
    case 13: return "the tape is full";
    default: return std::nullopt;
    }
}

std::string CutShortReason(IoStatus status)
{
    if (IsFileMark(status))
        return "the record is cut short by a file mark";
    if (IsBlankCheck(status))
        return "the record is cut short where the recorded data end";
    return "the record is cut short at the end of the tape";
}

ReadFailure InRecordFailure(IoStatus status)
{
    const std::optional<std::string> words = IsEndOfData(status) ? CutShortReason(status) : TapeStatusWords(status);
    if (!words)
        return {fmt::sprintf("Unable to read tape    %x", status), status};
    return {"Unable to read tape: " + *words, status};
}

void RewindForRead(const ReadJob& job, TapeDevice& tape)
{
    job.Report(ReadEvent::Rewinding);
    if (const IoStatus status = tape.Rewind())
        throw ReadFailure{fmt::sprintf("Unable to rewind tape for file read  %x", status), status};
    job.Report(ReadEvent::Rewound);
}

void SpaceOrFail(TapeDevice& tape, TapeDevice::SpaceCode code, int count)
{
    if (const IoStatus status = count == 0 ? kIoOk : tape.TapeSpace(code, count))
        throw PositioningFailure(status);
}

void SpaceFiles(const ReadJob& job, TapeDevice& tape, int count)
{
    if (count == 0)
        return;
    if (count < 0) {
        // Back over the marks behind the file, then over the one in front of it and forward past that again. The first
        // file has none in front: the beginning of the tape met in its place is where that file starts, as asked.
        IoStatus status = count == -1 ? kIoOk : tape.TapeSpace(FileMarks, count + 1);
        if (status == kIoOk) {
            status = tape.TapeSpace(FileMarks, -1);
            if (IsEndOfMedium(status))
                return;
            if (status == kIoOk) {
                SpaceOrFail(tape, FileMarks, 1);
                return;
            }
        }
        // Beyond the beginning of the tape: the first file is read.
        if (!IsOffTheData(status))
            throw PositioningFailure(status);
        job.Announce(EndOfMediaFailure(status));
        return;
    }
    IoStatus status = tape.TapeSpace(FileMarks, count);
    if (status == kIoOk)
        return;
    if (!IsOffTheData(status))
        throw PositioningFailure(status);
    job.Announce(EndOfMediaFailure(status));
    // Back over the end-of-data mark, the last file's own and the one before it, which an only file lacks.
    status = tape.TapeSpace(FileMarks, -3);
    if (IsEndOfMedium(status))
        return;
    if (status != kIoOk)
        throw PositioningFailure(status);
    SpaceOrFail(tape, FileMarks, 1);
}

void SkipFile(const ReadJob& job, TapeDevice& tape, int fileNumber)
{
    job.Report(ReadEvent::SkippedFile, fileNumber);
    if (const IoStatus status = tape.TapeSpace(FileMarks, 1))
        throw TapeFailure(status, "Unable to read file header %x");
}

void ReadClosingFileMark(TapeDevice& tape)
{
    std::array<std::uint8_t, 144> block;
    if (!IsFileMark(ReadWholeBlock(tape, block)))
        throw ReadFailure{.status = kMissingFileMark};
}
