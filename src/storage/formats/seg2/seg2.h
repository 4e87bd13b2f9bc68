#pragma once

// SEG-2 revision 1, little-endian. A disk file is a file descriptor block with a table of trace pointers, then a trace
// descriptor block and a data block for each trace. The tape form is our own: see docs/record-formats.md.

#include "storage/formats/file_blocks.h"
#include "storage/formats/reading.h"
#include "storage/formats/writing.h"

namespace Seg2 {

inline constexpr std::uint16_t kFileDescriptorId = 0x3A55;
inline constexpr std::uint16_t kTraceDescriptorId = 0x4422;
inline constexpr std::size_t kFixedPartSize = 32; // of either descriptor
inline constexpr std::size_t kTraceHeadSize = 4;  // block id and block size, a tape block of their own

enum class SampleFormat : std::uint8_t { Integer = 2, Packed20Bit = 3, Float = 4 };

inline constexpr std::size_t kPreambleSize = 144;
inline constexpr std::size_t kPreambleNumberWidth = 8;
inline constexpr std::size_t kPreambleNameOffset = 48;
inline constexpr int kVaryingLength = -1;
inline constexpr int kMaxTapeBlock = 16384;

inline constexpr std::string_view kPilotNoteLine = " AUTO CORRELATED PILOT\n";

} // namespace Seg2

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
