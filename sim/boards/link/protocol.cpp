#include "sim/boards/link/protocol.h"

#include <numeric>

namespace sim {
namespace {

constexpr std::size_t kEthernetHeaderSize = 16;
constexpr std::size_t kSocketHeaderSize = 28;
constexpr std::size_t kCheckedBytes = 24;
constexpr std::size_t kMaxEthernetData = 1492;
constexpr std::size_t kMinFrameSize = 64;
constexpr std::uint32_t kLengthMark = 0xFFFF;
constexpr std::uint32_t kSocketId = 0x12345678;
constexpr std::uint32_t kSocketVersion = 0x00010000;
constexpr std::uint32_t kFromBoard = 1u << 31;

constexpr std::size_t kPacketHeaderSize = 44;
constexpr std::size_t kTransferHeaderSize = 24;
constexpr std::uint32_t kProtocolId = 0x18849551;
constexpr std::uint32_t kAnswerBit = 1u << 16;
constexpr std::uint32_t kAnswerWantedBit = 1u << 18;

std::uint32_t CheckValue(ByteSpan frame)
{
    const ByteSpan checked = frame.subspan(kEthernetHeaderSize, kCheckedBytes);
    return std::accumulate(checked.begin(), checked.end(), 0u);
}

} // namespace

Address BoardAddress(int line, int board)
{
    return {0x02, 0x51, 0x56, 0x00, static_cast<std::uint8_t>(line), static_cast<std::uint8_t>(board)};
}

std::optional<Frame> ReadFrame(ByteSpan bytes)
{
    ByteReader in(bytes);
    Frame frame;
    in.ReadArray(frame.destination);
    in.ReadArray(frame.source);
    const std::uint32_t lengthWord = in.U32();
    frame.markedLength = (lengthWord & 0xFFFF) == kLengthMark;
    const std::size_t length = frame.markedLength ? lengthWord >> 16 : lengthWord;
    if (length < kSocketHeaderSize || length > kMaxEthernetData || in.U32() != kSocketId || in.U32() >> 16 != 1)
        return std::nullopt;

    frame.port = in.U32();
    frame.type = static_cast<FrameType>(in.U32() & ~kFromBoard);
    frame.number = in.U32();
    frame.line = in.U32();
    const std::uint32_t check = in.U32();
    frame.payload = in.Take(length - kSocketHeaderSize);
    if (!in.Ok() || check != CheckValue(bytes) || frame.port >= kPortCount || frame.type > FrameType::Message)
        return std::nullopt;
    return frame;
}

Bytes WriteFrame(const Frame& frame)
{
    const auto length = static_cast<std::uint32_t>(kSocketHeaderSize + frame.payload.size());
    const std::size_t size = std::max(kEthernetHeaderSize + length, kMinFrameSize);
    ByteWriter out;
    out.Reserve(size);
    out.Append(frame.destination).Append(frame.source).U32(frame.markedLength ? length << 16 | kLengthMark : length);
    out.U32(kSocketId).U32(kSocketVersion).U32(frame.port).U32(static_cast<std::uint32_t>(frame.type) | kFromBoard);
    out.U32(frame.number).U32(frame.line);
    out.U32(CheckValue(out.Data()));
    return out.Append(frame.payload).Seek(size).Release();
}

std::optional<Command> ReadCommand(ByteSpan bytes)
{
    ByteReader in(bytes);
    if (in.U32() != kProtocolId || in.U32() != 1)
        return std::nullopt;

    Command command;
    command.firstBoard = in.U16();
    command.lastBoard = in.U16();
    const std::uint32_t source = in.U32();
    const std::uint32_t boardCount = in.Skip(8).U32();
    const std::uint32_t type = in.U32();
    command.wantsAnswer = type & kAnswerWantedBit;
    command.answerPort = type >> 20 & 0xF;
    command.sequence = in.U32();
    command.code = MakeCode(type, in.U32());
    command.data = in.Take(in.U32());
    if (!in.Ok() || source != 0 || boardCount != 1 || command.answerPort >= kPortCount)
        return std::nullopt;
    return command;
}

Bytes WritePacket(const Packet& packet)
{
    const auto code = static_cast<std::uint32_t>(packet.code);
    ByteWriter out;
    out.Reserve(kPacketHeaderSize + packet.data.size());
    out.U32(kProtocolId).U32(1).U32(0).I32(packet.board).Fill(8).U32(1);
    out.U32(code >> 16 | (packet.isAnswer ? kAnswerBit : 0) | packet.minorVersion << 24);
    out.U32(packet.sequence).U32(code & 0xFFFF).U32(packet.claimedLength.value_or(packet.data.size()));
    return out.Append(packet.data).Release();
}

void AppendTransfer(std::vector<Packet>& packets, Code code, ByteSpan payload, TransferHeader header)
{
    constexpr std::size_t kRoom = kMaxPacketData - kTransferHeaderSize;
    header.totalBytes = payload.size();
    header.packetCount = std::max<std::size_t>(1, (payload.size() + kRoom - 1) / kRoom);
    for (; header.packetNumber <= header.packetCount; ++header.packetNumber, header.offset += kRoom) {
        const ByteSpan piece = payload.subspan(header.offset, std::min(kRoom, payload.size() - header.offset));
        ByteWriter out;
        out.Reserve(kTransferHeaderSize + piece.size());
        out.U32(header.offset).U32(header.shot).U32(header.packetCount).U32(header.packetNumber);
        out.U32(header.totalBytes).U32(header.channel).Append(piece);
        packets.push_back({code, out.Release(), GroupOf(code) == Group::Noise ? kNoisePort : kShotPort});
    }
}

} // namespace sim
