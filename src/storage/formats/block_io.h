#pragma once

// The formats are written and read as a sequence of blocks. A tape keeps the blocks apart; a file runs them together.

#include "platform/bytes.h"

#include <cstdint>
#include <string>

// 0 for success; else the error number of a file operation, the status word of a tape command, or one of the codes
// below.
using IoStatus = std::uint32_t;

inline constexpr IoStatus kIoOk = 0;
inline constexpr IoStatus kMissingFileMark = 1004;   // the record was read, but no file mark follows it
inline constexpr IoStatus kBadFormat = 1005;         // not this format, cut short, or too large for memory
inline constexpr IoStatus kNoFurtherRecord = 1006;   // the end of a SEG-Y disk file; the record is untouched
inline constexpr IoStatus kNoTraces = 1007;          // there was nothing to write
inline constexpr IoStatus kIntervalNotStated = 1008; // the format cannot state the record's sample interval

// A status word matches a pattern when it has all of its bits.
inline constexpr IoStatus kFileMark = 0x80020004;
inline constexpr IoStatus kEndOfMedium = 0x40020004; // also the beginning, when spacing back
inline constexpr IoStatus kIncorrectLength = 0x20020004;
inline constexpr IoStatus kBlankCheck = 0x08020004;

constexpr bool IsFileMark(IoStatus status)
{
    return (status & kFileMark) == kFileMark;
}
constexpr bool IsEndOfMedium(IoStatus status)
{
    return (status & kEndOfMedium) == kEndOfMedium;
}
constexpr bool IsIncorrectLength(IoStatus status)
{
    return (status & kIncorrectLength) == kIncorrectLength;
}
// The sense key is a number, not a set of bits: an aborted command (11) is no blank tape (8).
constexpr bool IsBlankCheck(IoStatus status)
{
    return (status & (kBlankCheck | 0x0F000000)) == kBlankCheck;
}
constexpr bool IsEndOfData(IoStatus status)
{
    return IsFileMark(status) || IsEndOfMedium(status) || IsBlankCheck(status);
}

class BlockSink {
public:
    virtual ~BlockSink() = default;
    [[nodiscard]] virtual IoStatus WriteBlock(ByteSpan block) = 0;
    // Blocks that follow each other. A sink that runs them together, as a file does, takes them in one write.
    [[nodiscard]] virtual IoStatus WriteBlocks(std::span<const ByteSpan> blocks)
    {
        for (const ByteSpan block : blocks)
            if (const IoStatus status = WriteBlock(block); status != kIoOk)
                return status;
        return kIoOk;
    }
    virtual bool RunsBlocksTogether() const { return false; }
};

class BlockSource {
public:
    virtual ~BlockSource() = default;
    // Reads at most a buffer's worth; `count` is what came. A shorter tape block, or the end of a file, succeeds.
    [[nodiscard]] virtual IoStatus ReadBlock(std::span<std::uint8_t> buffer, std::size_t& count) = 0;
};

// What the headers of a SEG-Y file say of all its records.
struct SegYLayout {
    int lineNumber = 0;
    int traces = 0; // 0: no headers have been seen
    int samples = 0;
    int intervalUs = 0;
    int sampleFormat = 0;
    bool metric = false;
};

// A tape drive, as far as the formats need it.
class TapeDevice : public BlockSink, public BlockSource {
public:
    enum class SpaceCode { Blocks = 0, FileMarks = 1, EndOfData = 3 };

    [[nodiscard]] virtual IoStatus WriteFileMarks(int count) = 0;
    [[nodiscard]] virtual IoStatus TapeSpace(SpaceCode code, int count) = 0;
    [[nodiscard]] virtual IoStatus Rewind() = 0;
    virtual int GetMaxBlockLength() = 0;
    // At the beginning of the tape or the end of its data, where a new SEG-Y file needs no file mark before it.
    virtual bool IsTapeAtBoundary() = 0;
    virtual std::string GetErrorText() = 0;

    // The SEG-Y code's memory of this tape. The drive's owner calls ForgetTape when another tape is loaded.
    void ForgetTape() { m_SegYCurrent = m_SegYLastWritten = {}; }
    SegYLayout m_SegYCurrent;     // of the file in which the tape stands
    SegYLayout m_SegYLastWritten; // of the file that the next record would continue
};
