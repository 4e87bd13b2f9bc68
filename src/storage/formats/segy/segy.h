#pragma once

// SEG-Y revision 0, big-endian: a text header and a binary header, then the traces of one record after another, all of
// one layout. On tape each header and each trace is a block, and a file mark parts one file from the next.

#include "storage/formats/disk_names.h"
#include "storage/formats/reading.h"
#include "storage/formats/writing.h"

namespace SegY {

inline constexpr std::size_t kTextHeaderSize = 3200;
inline constexpr std::size_t kBinaryHeaderSize = 400;
inline constexpr std::size_t kTraceHeaderSize = 240;
inline constexpr int kIbmFormat = 1;
inline constexpr int kIntegerFormat = 2;
inline constexpr int kIeeeFormat = 5;
inline constexpr int kMetres = 1;
inline constexpr int kFeet = 2;

// Offsets into each header.
namespace Binary {
enum : std::size_t { kLineNumber = 4, kTraces = 12, kInterval = 16, kSamples = 20, kFormat = 24, kUnits = 54 };
}

namespace Trace {
enum : std::size_t {
    kFileNumber = 8,
    kChannel = 12,
    kTraceKind = 28,
    kVerticalStack = 30,
    kHorizontalStack = 32,
    kCoordinateScalar = 70,
    kSourceX = 72,
    kGroupX = 80,
    kCoordinateUnits = 88,
    kDelay = 108,
    kSamples = 114,
    kInterval = 116,
    kNotch = 146,
    kLowCut = 148,
    kHighCut = 150,
    kYear = 156, // then day of the year, hour, minute and second
    kTimeBasis = 166,
    // Crosswell surveys.
    kSequence = 0,
    kProfileChannel = 4,
    kShotNumber = 16,
    kReceiverDepth = 40,
    kSourceDepth = 44,
    kDepthBefore = 48,
    kReceiverDatum = 52,
    kDepthAfter = 56,
    kDepthDifference = 60,
    kMidDepth = 64,
    kDepthScalar = 68,
    kSkew = 104,
    kGainType = 118,
    kGain = 120,
    kProfileGain = 122,
    kProfile = 170,
};
} // namespace Trace

constexpr std::size_t TraceBlockSize(int samples)
{
    return kTraceHeaderSize + 4 * static_cast<std::size_t>(samples);
}

} // namespace SegY

// Nothing unless the header is whole, its counts are possible and its sample format is one that is read.
std::optional<SegYLayout> ParseSegYBinaryHeader(ByteSpan header);
bool IsReadSampleFormat(int code);
// The message that refuses a sample format which is not read, by its code and name.
std::string UnreadSampleFormat(int code);
int SamplesOfTrace(ByteSpan traceHeader);
int FileNumberOfTrace(ByteSpan traceHeader);
// The samples in each trace of the record that this trace header begins.
int SamplesOfRecord(ByteSpan traceHeader, const SegYLayout& layout);
// A trace header and its samples. The first trace begins the record.
void ParseSegYTrace(ReadJob& job, const SegYLayout& layout, int trace, ByteSpan block);

// The disk file that a record belongs into.
struct SegYTarget {
    std::string reelName;
    std::string title;                    // of a new file, which gets a letter when it is taken
    std::optional<std::int64_t> appendAt; // nothing for a new file
    std::string notAppended;              // why the file of the reel takes no more records, when it has one
};
SegYTarget ChooseSegYTarget(const WriteJob& job, const RecordFolder& folder, const SegYDiskState& state);

void WriteSegYRecordToDisk(WriteJob& job, BlockSink& file, bool withHeaders);
void WriteSegYFileToTape(WriteJob& job, TapeDevice& tape);

void ReadSegYFile(ReadJob& job, FileBlocks& file);
void ReadSegYTapeFileRelative(ReadJob& job, TapeDevice& tape, int count);
void ReadSegYTapeFileByNumber(ReadJob& job, TapeDevice& tape, int fileNumber);
