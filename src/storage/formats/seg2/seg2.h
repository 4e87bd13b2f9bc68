#pragma once

// SEG-2 revision 1, little-endian. A disk file is a file descriptor block with a table of trace pointers, then a trace
// descriptor block and a data block for each trace. The tape form is our own: see docs/record-formats.md.

#include "storage/formats/file_blocks.h"
#include "storage/formats/reading.h"
#include "storage/formats/seg2/seg2_layout.h"
#include "storage/formats/writing.h"

// job.result.path names the file.
void SaveSeg2File(WriteJob& job, BlockSink& file);
void WriteSeg2FileToTape(WriteJob& job, TapeDevice& tape);

void ReadSeg2File(ReadJob& job, FileBlocks& file);
void ReadSeg2TapeFileRelative(ReadJob& job, TapeDevice& tape, int count);
void ReadSeg2TapeFileByNumber(ReadJob& job, TapeDevice& tape, int fileNumber);

// As a decimal number of seconds: to the nanosecond up to 312.5 microseconds, to the microsecond above.
std::string FormatSeconds(int nanoseconds);
// 0 for an interval that the boards do not have.
double GetAliasFilterFrequency(int sampleIntervalNs);
