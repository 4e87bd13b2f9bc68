#pragma once

// Moving about a tape. A move that fails throws ReadFailure.

#include "storage/formats/reading.h"

void RewindForRead(const ReadJob& job, TapeDevice& tape);
void SpaceOrFail(TapeDevice& tape, TapeDevice::SpaceCode code, int count);

// Moves `count` files from the place behind a file mark. Beyond either end of the data it tells the operator, and stops
// before the first or the last file.
void SpaceFiles(const ReadJob& job, TapeDevice& tape, int count);

// Passes the rest of a file that is not the wanted one.
void SkipFile(const ReadJob& job, TapeDevice& tape, int fileNumber);
// Passes the mark that ends a file.
void ReadClosingFileMark(TapeDevice& tape);

ReadFailure PositioningFailure(IoStatus status);
ReadFailure EndOfMediaFailure(IoStatus status);

// What a tape command's status says, in the operator's words: a mark, the end of the data or of the tape, or the
// drive's sense key; nothing for a status that says none of these.
std::optional<std::string> TapeStatusWords(IoStatus status);
// A read that had begun a record and met a mark or the end of the data or the tape before its end.
std::string CutShortReason(IoStatus status);
// A block of a record that has begun could not be read: in words, where the status has them.
ReadFailure InRecordFailure(IoStatus status);

constexpr bool IsOffTheData(IoStatus status)
{
    return IsEndOfMedium(status) || IsBlankCheck(status);
}
