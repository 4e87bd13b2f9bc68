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

constexpr bool IsOffTheData(IoStatus status)
{
    return IsEndOfMedium(status) || IsBlankCheck(status);
}
