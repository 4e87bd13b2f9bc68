#pragma once

// Demultiplexed SEG-D, revision 0 or 1, big-endian: the general header, one or two channel set headers and an external
// header with the serial string, then a header and the samples of each trace. On tape the headers are one block, each
// trace is one, and a file mark follows.

#include "storage/formats/file_blocks.h"
#include "storage/formats/reading.h"
#include "storage/formats/writing.h"

#include <cmath>

namespace SegD {

inline constexpr std::size_t kBlockSize = 32; // of every header but a trace's
inline constexpr std::size_t kTraceHeaderSize = 20;
inline constexpr int kIeeeFormat = 8058;
inline constexpr int kIbmFormat = 8048;
inline constexpr int kScanIntervalUnitNs = 62500;
inline constexpr int kMaxExternalBlocks = 99;
inline constexpr std::uint16_t kExtendedFileNumber = 0xFFFF; // the number is in the second block
inline constexpr std::uint16_t kExtendedLength = 0xFFF;      // so is the record length
inline constexpr std::uint8_t kSeismicSet = 0x10;
inline constexpr std::uint8_t kAuxSet = 0x70;

// Offsets into each header.
namespace General {
enum : std::size_t {
    kFileNumber = 0,
    kFormatCode = 2,
    kYear = 10,
    kBlocksAndDay = 11,
    kHour = 13,
    kScanInterval = 22,
    kRecordLength = 25,
    kScanTypes = 27,
    kChannelSets = 28,
    kExternalBlocks = 31,
    // The second block.
    kLongFileNumber = 32,
    kRevision = 42,
    kLengthMs = 46,
    kBlockNumber = 50,
    kScale = 60,
};
} // namespace General

namespace ChannelSet {
enum : std::size_t {
    kScanType = 0,
    kNumber = 1,
    kStartTime = 2,
    kEndTime = 4,
    kChannels = 8,
    kType = 10,
    kGainMode = 11,
    kAliasFilter = 12, // frequency and slope
    kLowCutFilter = 16,
    kNotches = 20,
    kVerticalStack = 29,
};
} // namespace ChannelSet

namespace Trace {
enum : std::size_t {
    kFileNumber = 0,
    kScanType = 2,
    kChannelSet = 3,
    kChannel = 4,
    kExtensions = 9,
    kSkew = 10,
    kLongFileNumber = 17,
};
} // namespace Trace

// Revision 0 states the record length in units of 102.4 ms.
inline int LengthUnitsToMs(int units)
{
    return static_cast<int>(std::lround(units * 102.4));
}

// The file has no sample count: a reader has to work it out like this.
inline int SamplesInLength(int lengthMs, int scanInterval)
{
    return static_cast<int>(std::lround(lengthMs * 16.0 / scanInterval));
}

} // namespace SegD

// The last four digits, packed two to a byte.
constexpr std::uint16_t IntToBcd(unsigned value)
{
    return static_cast<std::uint16_t>(value / 1000 % 10 << 12 | value / 100 % 10 << 8 | value / 10 % 10 << 4 |
                                      value % 10);
}

constexpr int BcdToInt(unsigned bcd)
{
    return static_cast<int>((bcd >> 12 & 15) * 1000 + (bcd >> 8 & 15) * 100 + (bcd >> 4 & 15) * 10 + (bcd & 15));
}

void SaveSegDFile(WriteJob& job, BlockSink& file);
void WriteSegDFileToTape(WriteJob& job, TapeDevice& tape);

void ReadSegDFile(ReadJob& job, FileBlocks& file);
void ReadSegDTapeFileRelative(ReadJob& job, TapeDevice& tape, int count);
void ReadSegDTapeFileByNumber(ReadJob& job, TapeDevice& tape, int fileNumber);
