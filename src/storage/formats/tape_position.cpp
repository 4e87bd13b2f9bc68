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
    IoStatus status = tape.TapeSpace(FileMarks, count);
    if (IsOffTheData(status)) {
        job.Announce(EndOfMediaFailure(status));
        if (count < 0)
            return;
        // Back over the end-of-data mark, the last file's own and the one before it, which an only file lacks.
        count = -3;
        status = tape.TapeSpace(FileMarks, count);
        if (IsEndOfMedium(status))
            return;
    }
    if (status != kIoOk)
        throw PositioningFailure(status);
    if (count < 0)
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
