#pragma once

// A VQ packet is a 44-byte header and the command's data. docs/protocol.md has the layouts.

#include "platform/bytes.h"

inline constexpr std::uint32_t kVqProtocolId = 0x18849551;
inline constexpr std::uint32_t kVqProtocolVersion = 1;
inline constexpr std::size_t kVqHeaderSize = 44;
inline constexpr std::size_t VQ_MAX_DATA_SIZE = 1420;

inline constexpr std::uint32_t kVqResponseBit = 1u << 16;
inline constexpr std::uint32_t kVqResponseWantedBit = 1u << 18;

inline constexpr int VQ_COMMAND_PORT = 0;
inline constexpr int VQ_ACQ_CMD_RESPONSE_PORT = 1;
inline constexpr int VQ_CMD_RESPONSE_PORT = 2;
inline constexpr int VQ_STATUS_PORT = 3;
inline constexpr int VQ_NOISE_DATA_PORT = 4;
inline constexpr int VQ_SHOT_DATA_PORT = 5;
inline constexpr int VQ_FILE_PORT = 6;
inline constexpr int VQ_DEBUG_PORT = 7;

enum class VqGroup : std::uint16_t {
    AcqParam = 1,
    AcqShot = 2,
    AcqNoise = 3,
    Loader = 4,
    Init = 5,
    Status = 6,
    PcPilot = 9
};

constexpr int ResponsePortOf(VqGroup group)
{
    if (group == VqGroup::AcqParam)
        return VQ_ACQ_CMD_RESPONSE_PORT;
    return group == VqGroup::Status ? VQ_STATUS_PORT : VQ_CMD_RESPONSE_PORT;
}

// The version of a command's data layout.
struct VqVersion {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;

    auto operator<=>(const VqVersion&) const = default;
};

struct VqHeader {
    std::uint32_t protocolId = kVqProtocolId;
    std::uint32_t protocolVersion = kVqProtocolVersion;
    std::uint32_t destination = 0; // first board number in the low half, last in the high half; 0 is the controller
    std::uint32_t source = 0;      // the board's number on its line, from 1; 0 is the controller
    std::uint32_t boardCount = 1;
    std::uint32_t type = 0;
    std::uint32_t sequence = 0;
    std::uint32_t sub = 0;
    std::uint32_t dwVQCmdDataLength = 0;

    VqGroup Group() const { return static_cast<VqGroup>(type & 0xFFFF); }
    bool IsResponse() const { return (type & kVqResponseBit) != 0; }
    VqVersion Version() const { return {type >> 28, type >> 24 & 0xF}; }
};

// Fails the reader when it holds less than a header.
VqHeader ReadVqHeader(ByteReader& in);
// Takes the data length from the data.
Bytes BuildVqPacket(const VqHeader& header, ByteSpan data);

// The data of a command that consists of 32-bit integers and floats.
template <class... Word>
Bytes VqWords(Word... words)
{
    static_assert(((sizeof(Word) == 4) && ...));
    ByteWriter out;
    (out.Write(words), ...);
    return out.Release();
}

// A packet from a board that has passed its port's checks. The bytes last for the handler's call.
struct BoardPacket {
    int line;  // from 0
    int board; // from 0 and below kMaxBoards; the line need not have that many
    VqHeader header;
    ByteSpan data;
};

// The data of every shot and noise packet: six words, then the payload.
struct Transfer {
    static constexpr std::size_t kHeaderSize = 24;

    std::uint32_t dwPacketStartPos; // where the payload belongs, in bytes
    std::uint32_t statusWord;       // of a status packet
    std::uint32_t totalBytes;       // of the pilot or whacker trace
    std::uint32_t whackerChannel;
    ByteSpan payload;
};

// Data shorter than the six words gives zeros for what is missing, and no payload.
Transfer ReadTransfer(ByteSpan data);
