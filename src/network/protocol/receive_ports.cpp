#include "network/protocol/receive_ports.h"

#include "core/operator/messages.h"
#include "model/limits.h"
#include "network/socket/line_socket.h"
#include "platform/process.h"

namespace {

struct PortRules {
    const char* name;
    std::optional<VqGroup> group; // without one, any response will do
    const char* wrongType;
    const char* responseKind;
    const char* threadName;
};

const PortRules& RulesOf(int port)
{
    static constexpr std::array<PortRules, 5> kRules{{
        {"VQ_ACQ_CMD_RESPONSE_PORT", {}, "IT IS NOT A NORMAL RESPONSE", "Acq", "AcquisitionCmdResponseWorker Thread"},
        {"VQ_CMD_RESPONSE_PORT", {}, "It is not a normal response", "Cmd", "CmdResponseWorker Thread"},
        {"VQ_STATUS_PORT", VqGroup::Status, "dwVQPacketTypeID != VQ_STATUS_CMD_TYPE", "Status", "StatusThread"},
        {"VQ_NOISE_DATA_PORT", VqGroup::AcqNoise, "dwVQPacketTypeID != VQ_ACQUISITION_NOISE_MONITOR_CMD_TYPE"},
        {"VQ_SHOT_DATA_PORT", VqGroup::AcqShot, "dwVQPacketTypeID != VQ_ACQUISITION_SHOT_DATA_CMD_TYPE"},
    }};
    return kRules.at(port - VQ_ACQ_CMD_RESPONSE_PORT);
}

bool UsesPayload(const VqHeader& header)
{
    constexpr std::array kWithPayload{
        VQ_ACQSHOT_DATA_CMD.sub,        VQ_ACQSHOT_HEADER_CMD.sub,          VQ_ACQSHOT_NOISE_CMD.sub,
        VQ_ACQSHOT_STATUS_CMD.sub,      VQ_ACQSHOT_BOARD_TRIGGERED_CMD.sub, VQ_ACQSHOT_PILOT_DATA_CMD.sub,
        VQ_ACQSHOT_WHACKER_DATA_CMD.sub};
    return std::ranges::count(kWithPayload, header.sub) > 0;
}

// What is wrong with a header that has `received` bytes behind it; empty when nothing is.
std::string FaultOf(const VqHeader& header, std::size_t received, int port, int line)
{
    const PortRules& rules = RulesOf(port);
    const bool noise = port == VQ_NOISE_DATA_PORT;
    const auto from = [&](const char* gap) {
        return noise ? fmt::sprintf(".%sFrom Line %d Board %d", gap, line + 1, header.source) : "";
    };
    const std::uint32_t length = header.dwVQCmdDataLength;

    if (header.protocolId != kVqProtocolId)
        return fmt::sprintf("Receive Invalid VQ PROTOCOL ID Cmd %x (expecting %x)", header.protocolId, kVqProtocolId);
    if (header.protocolVersion > kVqProtocolVersion)
        return fmt::sprintf("Receive Invalid VQ PROTOCOL VERSION Cmd %x (expecting %x)", header.protocolVersion,
                            kVqProtocolVersion);
    if (header.source == 0 || header.destination != 0)
        return fmt::sprintf("INCORRECT SRC/DEST ID - GOT SRC_ID %d DEST_ID %d%s", header.source, header.destination,
                            noise ? fmt::sprintf(" on line %d", line + 1) : "");
    if (header.boardCount != 1)
        return "Number of acquisition boards has changed" + from(" ");
    if (rules.group ? header.Group() != *rules.group : !header.IsResponse())
        return rules.wrongType + from(" ");
    if (length > VQ_MAX_DATA_SIZE)
        return fmt::sprintf("dwVQCmdDataLength (=%u) > VQ_MAX_DATA_SIZE (=%u)%s", length, VQ_MAX_DATA_SIZE, from("  "));
    if (length > received)
        return fmt::sprintf("dwVQCmdDataLength (=%u) > bytes received (=%u)%s", length, received, from(" "));
    if (header.source > kMaxBoards)
        return fmt::sprintf("Invalid iQuarvNdx =%d", header.source - 1);
    if (port == VQ_SHOT_DATA_PORT && length < Transfer::kHeaderSize && UsesPayload(header))
        return fmt::sprintf("dwVQCmdDataLength (=%u) < transfer header (=%u)", length, Transfer::kHeaderSize);
    return {};
}

} // namespace

std::optional<BoardPacket> CheckBoardPacket(int port, int line, ByteSpan bytes, const LayerLog& log)
{
    if (bytes.empty())
        return std::nullopt;
    ByteReader in(bytes);
    const VqHeader header = ReadVqHeader(in);
    const std::string fault = in.Ok() ? FaultOf(header, in.Remaining(), port, line)
                                      : fmt::sprintf("Receive Invalid Shot Data Packet length: %d", bytes.size());
    if (!fault.empty()) {
        const bool mild = port == VQ_STATUS_PORT && fault.find("VQ_MAX_DATA_SIZE") != std::string::npos;
        log.Error("%s %s: %s\r\n", mild ? "???" : "***", RulesOf(port).name, fault);
        return std::nullopt;
    }
    return BoardPacket{line, static_cast<int>(header.source) - 1, header, in.Take(header.dwVQCmdDataLength)};
}

bool ReceivePorts::CreateStatusAndResponseThreads()
{
    for (const int port : {VQ_STATUS_PORT, VQ_ACQ_CMD_RESPONSE_PORT, VQ_CMD_RESPONSE_PORT}) {
        if (!StartOnEveryLine(port, [this, port](const BoardPacket& packet) { TrackResponse(port, packet); })) {
            ShowMessageBox(std::string("Cannot create ") + RulesOf(port).threadName);
            return false;
        }
    }
    return true;
}

bool ReceivePorts::CreateShotDataThreads(const PacketHandler& handler)
{
    return StartOnEveryLine(VQ_SHOT_DATA_PORT, handler);
}

bool ReceivePorts::CreateNoiseDataThreads(const PacketHandler& handler)
{
    for (int line = 0; line < m_network.LinesInUse(); ++line)
        m_network.Socket(line).FlushSocketPort(VQ_NOISE_DATA_PORT);
    return StartOnEveryLine(VQ_NOISE_DATA_PORT, handler);
}

bool ReceivePorts::StartOnEveryLine(int port, const PacketHandler& handler)
{
    try {
        for (int line = 0; line < m_network.LinesInUse(); ++line)
            m_threads.emplace_back([=, this](std::stop_token stop) { ReadPort(line, port, handler, stop); });
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void ReceivePorts::ReadPort(int line, int port, const PacketHandler& handler, std::stop_token stop) const
{
    SetUpThread(fmt::sprintf("line %d port %d", line + 1, port),
                port == VQ_NOISE_DATA_PORT ? ThreadPriority::Normal : ThreadPriority::AboveNormal);
    DRSocketLine& socket = m_network.Socket(line);
    const std::stop_callback wake(stop, [&] { socket.StopLineSocket(); });

    SocketPacket received;
    for (ReceiveResult result; (result = socket.ReceiveSocketPacket(port, received)) != ReceiveResult::NotConnected;) {
        if (result == ReceiveResult::Packet) {
            if (const auto packet = CheckBoardPacket(port, line, received.payload, m_network.Log()))
                handler(*packet);
        } else if (result != ReceiveResult::Nothing) {
            m_network.Log().Error("*** %s: Packet Error(=%d)\r\n", RulesOf(port).name, static_cast<int>(result));
        }
    }
}

void ReceivePorts::TrackResponse(int port, const BoardPacket& packet) const
{
    const VqHeader& header = packet.header;
    const bool good =
        m_sender.Tracker(port).OnResponse(packet.line, packet.board, header.sequence, packet.data, header.Version());
    m_network.Log().Write(good ? LogClass::Received : LogClass::Error,
                          "%s%s: %s %s Response on line %d acq board %u for cmd type= %x  Sub Cmd= %u (seq id= %u)\r\n",
                          good ? "" : "*** ", RulesOf(port).name, good ? "Good" : "Bad", RulesOf(port).responseKind,
                          packet.line + 1, header.source,
                          port == VQ_STATUS_PORT ? static_cast<std::uint32_t>(VqGroup::Status) : header.type,
                          header.sub, header.sequence);
}
