#include "network/protocol/packet_trace.h"

#include "core/logging/log_file.h"
#include "network/link/ethernet_nic.h"
#include "network/protocol/vq_commands.h"
#include "network/socket/socket_header.h"

#include <fmt/printf.h>

namespace {

// Places in a frame: the socket header follows the Ethernet header, and the command header the socket header.
constexpr std::size_t kSocketIdAt = 16;
constexpr std::size_t kSocketPortAt = 24;
constexpr std::size_t kSocketTypeAt = 28;
constexpr std::size_t kSocketNumberAt = 32;
constexpr std::size_t kSocketLineAt = 36;
constexpr std::size_t kSocketPayloadAt = 44;
constexpr std::size_t kVqIdAt = 44;
constexpr std::size_t kVqSourceAt = 56;
constexpr std::size_t kVqTypeAt = 72;
constexpr std::size_t kVqSubAt = 80;
constexpr std::size_t kVqHeaderEnd = 88;
constexpr int kConsoleFillLimit = 50;

std::uint32_t WordAt(ByteSpan frame, std::size_t offset)
{
    return ByteReader(frame.subspan(offset, 4)).U32();
}

bool IsSocketFrame(ByteSpan frame)
{
    return frame.size() >= 20 && WordAt(frame, kSocketIdAt) == DR_SOCKET_HEADER_ID;
}

CaptureField TypeField(std::uint32_t type)
{
    static constexpr std::array kTypes{CaptureField::DataPacket, CaptureField::AckPacket, CaptureField::CmdPacket,
                                       CaptureField::MsgPacket};
    return type < kTypes.size() ? kTypes[type] : CaptureField::UndefPacket;
}

CaptureField PortField(std::uint32_t port)
{
    return port <= 7 ? static_cast<CaptureField>(static_cast<int>(CaptureField::CmdPort) + static_cast<int>(port))
                     : CaptureField::OtherPort;
}

std::string Mac(ByteSpan frame, std::size_t at)
{
    return fmt::sprintf("%2.2X.%2.2X.%2.2X.%2.2X.%2.2X.%2.2X", frame[at], frame[at + 1], frame[at + 2], frame[at + 3],
                        frame[at + 4], frame[at + 5]);
}

std::uint32_t BigEndian16(ByteSpan frame, std::size_t at)
{
    return std::uint32_t{frame[at]} << 8 | frame[at + 1];
}

std::string SocketTypeText(ByteSpan frame, std::uint32_t type)
{
    switch (type) {
    case 0: return "Type: DATA";
    case 1: return "Type: ACK";
    case 2:
        if (frame.size() < 48)
            return {};
        switch (WordAt(frame, kSocketPayloadAt)) {
        case 0: return "Type: RESET";
        case 1: return "Type: RESET LINE";
        default: return "Type: OTHER CMD";
        }
    case 3: return "Type: MSG";
    case 4: return "Type: UNDEF";
    default: return {};
    }
}

std::string DescribeSocketFrame(ByteSpan frame, int line)
{
    const std::uint32_t length = WordAt(frame, 12);
    const std::uint32_t low = length & 0xFFFF;
    const std::uint32_t high = length >> 16;
    std::string text =
        fmt::sprintf(low == 0xFFFF ? "Brenlo:  Dest: %s   Src: %s   Type: 0x%4.4X   Len: 0x%4.4X\r\n"
                                   : "Brenlo:  Dest: %s   Src: %s   Low Len: 0x%4.4X   High Len: 0x%4.4X\r\n",
                     Mac(frame, 0), Mac(frame, 6), low, high);
    if (frame.size() <= 43)
        return text;
    const std::uint32_t port = WordAt(frame, kSocketPortAt);
    const std::uint32_t type = WordAt(frame, kSocketTypeAt) & ~kSocketFromBoardBit;
    const std::uint32_t number = WordAt(frame, kSocketNumberAt);
    const int shownLine = line > 0 ? line : static_cast<int>(WordAt(frame, kSocketLineAt));
    const std::string typeText = SocketTypeText(frame, type);
    if (frame.size() < kVqHeaderEnd || WordAt(frame, kVqIdAt) != kVqProtocolId)
        return text + fmt::sprintf("Port: %d   %s   SeqId: %d   Line: %d\r\n", port, typeText, number, shownLine);

    ByteReader vq(frame.subspan(kVqIdAt + 8));
    const std::uint32_t destination = vq.U32();
    const std::uint32_t source = vq.U32();
    const std::uint32_t count = vq.Skip(8).U32();
    const std::uint32_t commandType = vq.U32();
    const std::uint32_t sequence = vq.U32();
    const std::uint32_t sub = vq.U32();
    const std::uint32_t dataLength = vq.U32();
    return text + fmt::sprintf("Port: %d   %s   SeqId: %d   Line: %d   VqDest: %d   VqSrc: %d   VqCnt: %d   "
                               "VqCmdType: %d   VqSeqId: %d   VqCmdVer: %d.%d   VqCmd: %d   VqDataLen: %d\r\n",
                               port, typeText, number, shownLine, destination, source, count, commandType & 0xFFFF,
                               sequence, commandType >> 28, (commandType >> 24) & 0xF, sub, dataLength);
}

} // namespace

std::string DescribeFrame(ByteSpan frame, CardMedium medium, int line)
{
    if (frame.size() > 19 && IsSocketFrame(frame))
        return DescribeSocketFrame(frame, line);
    const auto needs = [&](std::size_t size) { return frame.size() >= size; };
    switch (medium) {
    case CardMedium::Ieee8023:
        if (!needs(14))
            break;
        return fmt::sprintf(BigEndian16(frame, 12) > 1500 ? "Ethernet    :  Dest: %s   Src: %s   Type: 0x%4.4X\r\n"
                                                          : "802.3       :  Dest: %s   Src: %s   Type: 0x%4.4X\r\n",
                            Mac(frame, 0), Mac(frame, 6), BigEndian16(frame, 12));
    case CardMedium::Ieee8025:
        if (!needs(14))
            break;
        return fmt::sprintf("802.5       :  Dest: %s   Src: %s\r\n", Mac(frame, 2), Mac(frame, 8));
    case CardMedium::LocalTalk:
        if (!needs(2))
            break;
        return fmt::sprintf("Localtalk   :  Destination Node: %2.2X   Source Node: %2.2X\r\n", frame[0], frame[1]);
    default: break;
    }
    return "Received Other Type of Packet\r\n";
}

TraceTargets PacketTrace::Choose(ByteSpan frame, FrameVerdict verdict, int line) const
{
    // The normal case: no packet class is traced, and the frame is not even looked at.
    const TraceTargets errors = DebugTargets(DebugTrace::PacketLevel1);
    const TraceTargets protocol = DebugTargets(DebugTrace::PacketLevel2);
    TraceTargets targets = DebugTargets(DebugTrace::PacketLevel3);
    if (!(errors | protocol | targets))
        return {};
    const int result = static_cast<int>(verdict);
    const bool socket = IsSocketFrame(frame);
    if (result < 0 || (socket && result == 0))
        targets = targets | errors;
    else if (socket)
        targets = targets | protocol;
    if (!targets || !socket || result <= 0 || frame.size() < kSocketPayloadAt)
        return targets;

    // By the board that sent it, then by what the socket layer made of it, then by its command.
    if (frame.size() >= kVqSourceAt + 4) {
        const int board = static_cast<int>(WordAt(frame, kVqSourceAt));
        const bool configured = line >= 0 && line < kMaxLines && board >= 1 && board <= m_boardsOnLine[line];
        targets =
            targets & (configured ? BoardCaptureTargets(line, board - 1) : CaptureTargets(CaptureField::OtherQuarvels));
    }
    if (!targets)
        return targets;
    const std::uint32_t type = WordAt(frame, kSocketTypeAt);
    targets = targets & CaptureTargets((type & kSocketFromBoardBit) ? CaptureField::FromBrenlo : CaptureField::FromPC) &
              CaptureTargets(TypeField(type & ~kSocketFromBoardBit)) &
              CaptureTargets(PortField(WordAt(frame, kSocketPortAt)));
    if (!targets || frame.size() < kVqSubAt + 4)
        return targets;
    const auto group = static_cast<VqGroup>(WordAt(frame, kVqTypeAt) & 0xFFFF);
    if (const VqCommand* command = FindVqCommand(group, WordAt(frame, kVqSubAt)))
        targets = targets & CommandCaptureTargets(command->name);
    return targets;
}

void PacketTrace::OnFrame(const CEthernetNic& card, std::span<const std::uint8_t> frame, FrameVerdict verdict)
{
    const int line = card.Upper().LineNumber();
    const TraceTargets targets = Choose(frame, verdict, line - 1);
    if (!targets || frame.empty())
        return;
    CLogFile& log = card.Log();
    const CardMedium medium = card.State().medium.value_or(CardMedium::Ieee8023);
    log.Printf(false, targets.display, targets.log, "%s", "\r\n" + DescribeFrame(frame, medium, line) + "\r\n");
    // The console is slow: a busy port keeps its dump off it.
    const bool console =
        targets.display &&
        (!IsSocketFrame(frame) || frame.size() < 28 ||
         card.Upper().GetSocketPortFillPercent(static_cast<int>(WordAt(frame, kSocketPortAt))) < kConsoleFillLimit);
    const auto length = std::min<std::size_t>(frame.size(), static_cast<std::size_t>(HexDumpLength()));
    log.HexDump(false, console, targets.log, 0, frame.first(length));
}
