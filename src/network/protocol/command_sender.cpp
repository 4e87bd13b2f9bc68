#include "network/protocol/command_sender.h"

#include "model/config/init_info.h"
#include "network/socket/line_socket.h"

using Answers = ResponseTracker::Answers;

CommandSender::CommandSender(LineNetwork& network) : m_network(network), m_log(network.Log())
{
    for (int port = 0; port < kPorts; ++port)
        m_trackers.emplace_back(network);
}

CommandSender::CommandLock CommandSender::Lock(VqGroup group)
{
    return CommandLock(m_locks[ResponsePortOf(group)]);
}

bool CommandSender::NeedsAck(const VqCommand& command) const
{
    return command.ack == SocketAck::Group ? m_network.Config().m_bCommandAcknowledge : command.ack == SocketAck::On;
}

bool CommandSender::SendCmdToAll(const VqCommand& command, ByteSpan data)
{
    const int port = command.CommandPort();
    return SendInPasses("SendCmdToAll", "", command, data,
                        [&](const Outgoing& outgoing, int line, int attempt, int attempts) {
                            m_log.Extended("SendCmdToAll: Sending to iSegmentNdx %d  iCmdPort=%d at attempt %d/%d\r\n",
                                           line, port, attempt, attempts);
                            if (Netsend1(outgoing, line, 0, m_network.BoardsOn(line) - 1))
                                return true;
                            m_log.Error("*** SendCmdToAll: NetSend1 Failed sending to iSegmentNdx %d  iCmdPort=%d at "
                                        "attempt %d/%d. Giving up other attempts.\r\n",
                                        line, port, attempt, attempts);
                            return false;
                        });
}

bool CommandSender::SendCmdToAllFromLastToFirst(const VqCommand& command, ByteSpan data,
                                                std::chrono::milliseconds delay)
{
    const int port = command.CommandPort();
    const auto sendToLine = [&](const Outgoing& outgoing, int line, int attempt, int attempts) {
        for (int board = m_network.BoardsOn(line) - 1; board >= 0; --board) {
            m_log.Extended(
                "SendCmdToAllFromLastToFirst: Sending to iSegmentNdx=%d  iQuarvNdx=%d iCmdPort=%d at attempt %d/%d\r\n",
                line, board, port, attempt, attempts);
            if (!Netsend1(outgoing, line, board, board)) {
                m_log.Error("*** SendCmdToAllFromLastToFirst: NetSend1 Failed sending to iSegmentNdx=%d iQuarvNdx=%d "
                            "iCmdPort=%d at attempt %d/%d. Giving up other attempts.\r\n",
                            line, board, port, attempt, attempts);
                return false;
            }
            Clock::Sleep(delay);
        }
        return true;
    };
    return SendInPasses("SendCmdToAllFromLastToFirst", fmt::sprintf(" iDelayBetweenCmdInMs=%d", delay.count()), command,
                        data, sendToLine);
}

// Lines are addressed in groups, so that no more of them answer at once than the configuration allows. All passes and
// attempts share one identifier, by which a board knows a repeat, and one budget of attempts.
bool CommandSender::SendInPasses(const char* name, const std::string& arguments, const VqCommand& command,
                                 ByteSpan data, const LineSender& sendToLine)
{
    const CommandLock lock = Lock(command.group);
    const int commandPort = command.CommandPort();
    const int port = command.ResponsePort();
    ResponseTracker& tracker = Tracker(port);
    const Outgoing outgoing{command, m_nCmdSequenceCounter[port]++, data};
    const int attempts = m_network.Tuning().m_nVQPacketMaxRetryTxVQPacket;
    const int lines = m_network.LinesInUse();
    const int passes = std::max(lines - 1, 0) / m_network.Config().m_nLinesPerSendGroup + 1;
    const auto logCall = [&](const char* outcome) {
        m_log.Extended("%s: %siCmdPort=%d iResponsePort=%d iResponseTimeout=-1%s bNeedAck=%X\r\n", name, outcome,
                       commandPort, port, arguments, int{NeedsAck(command)});
    };

    logCall("");
    for (int pass = 0, failures = 0; pass < passes;) {
        if (command.answered)
            tracker.ExpectLineGroup(outgoing.sequence, {}, pass, passes,
                                    pass > 0 || failures > 0 ? Answers::Keep : Answers::Forget);
        else
            tracker.Reset();

        for (int line = pass; line < lines; line += passes) {
            if (m_network.BoardsOn(line) == 0)
                continue;
            if (!sendToLine(outgoing, line, failures, attempts)) {
                tracker.LineUnreached(line);
                return false;
            }
            if (m_network.IsAbandoned()) {
                tracker.Reset();
                return false;
            }
        }
        if (tracker.CheckForValidResponse()) {
            m_log.Extended("%s: Got response from  iSegmentNdx %d  iCmdPort=%d at attempt %d/%d\r\n", name, pass++,
                           commandPort, failures, attempts);
            continue;
        }

        const std::string where =
            fmt::sprintf("on iSegmentNdx=%d iCmdPort=%d m_nCmdSequenceCounter[iResponsePort=%d]=%d", pass, commandPort,
                         port, outgoing.sequence);
        if (++failures >= attempts) {
            m_log.Error("*** %s: Failed no response after all %d attempts %s\n", name, attempts, where);
            return false;
        }
        m_log.Error("*** %s: Failed no response at attempt %d/%d %s%s\r\n", name, failures, attempts,
                    arguments.empty() ? " " : "", where);
    }
    logCall("Succeed ");
    return true;
}

bool CommandSender::SendCmdToOne(const VqCommand& command, int line, int board, ByteSpan data)
{
    const CommandLock lock = Lock(command.group);
    const int port = command.ResponsePort();
    ResponseTracker& tracker = Tracker(port);
    const bool addressable = line >= 0 && line < kMaxLines && board >= 0 && board < kMaxBoards;
    const int attempts = addressable ? m_network.Tuning().m_nVQPacketMaxRetryTxVQPacket : 0;
    Outgoing outgoing{command, m_nCmdSequenceCounter[port], data};
    const auto where = [&](const char* gap = " ") {
        return fmt::sprintf("iSegmentNdx=%d%siQuarvelNdx=%d iCmdPort=%d m_nCmdSequenceCounter[iResponsePort=%d]=%d",
                            line, gap, board, command.CommandPort(), port, outgoing.sequence);
    };

    tracker.Reset();
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        outgoing.sequence = m_nCmdSequenceCounter[port]++;
        if (command.answered)
            tracker.ExpectOne(line, board, outgoing.sequence);
        m_log.Extended("SendCmdToOne: attempt %d/%d: %s\r\n", attempt, attempts, where("  "));

        if (!Netsend1(outgoing, line, board, board)) {
            m_log.Error(
                "*** SendCmdToOne: Failed after calling Netsend1 at attempt %d/%d on %s- Giving up other attempts\r\n",
                attempt, attempts, where());
            tracker.Reset();
            return false;
        }
        if (m_network.IsAbandoned())
            return false;
        if (tracker.CheckForValidResponse()) {
            m_log.Extended("SendCmdToOne: Succeed got response at attempt %d/%d : %s\r\n", attempt, attempts, where());
            return true;
        }
        m_log.Error("*** SendCmdToOne: failed no response at attempt %d/%d on %s\r\n", attempt, attempts, where());
    }
    m_log.Error("*** SendCmdToOne: failed after %d attempts on %s\r\n", attempts, where());
    return false;
}

EachResult CommandSender::SendCmdToEach(const VqCommand& command, std::span<const AddressedData> packets,
                                        std::chrono::milliseconds extraTime)
{
    const CommandLock lock = Lock(command.group);
    const VqCommand acknowledged = command.WithAck(SocketAck::On);
    const int port = command.ResponsePort();
    ResponseTracker& tracker = Tracker(port);

    const int attempts = m_network.Tuning().m_nVQPacketMaxRetryTxVQPacket;
    for (int attempt = 0; attempt < attempts && !m_network.IsAbandoned(); ++attempt) {
        // Each attempt has an identifier of its own, but all of them carry the same data.
        const std::uint32_t sequence = m_nCmdSequenceCounter[port]++;
        tracker.ExpectAll(sequence, tracker.AllBoardsTimeout() + extraTime,
                          attempt > 0 ? Answers::Keep : Answers::Forget);
        for (const AddressedData& packet : packets) {
            if (!Netsend1({acknowledged, sequence, packet.data}, packet.line, packet.firstBoard, packet.lastBoard)) {
                tracker.LineUnreached(packet.line);
                return {.unsent = &packet};
            }
        }
        if (tracker.CheckForValidResponse())
            return {.succeeded = true};
    }
    return {};
}

bool CommandSender::Netsend1(const Outgoing& outgoing, int line, int firstBoard, int lastBoard)
{
    if (m_network.IsNoBoardsMode())
        return true;
    if (outgoing.data.size() > VQ_MAX_DATA_SIZE)
        return false;

    const VqHeader header{.destination = static_cast<std::uint32_t>((firstBoard + 1) | (lastBoard + 1) << 16),
                          .type = outgoing.command.TypeWord(),
                          .sequence = outgoing.sequence,
                          .sub = outgoing.command.sub};
    const int end = std::min(lastBoard + 1, m_network.BoardsOn(line));

    for (int board = firstBoard; board < end; ++board)
        m_network.BeginTransmit(line, board);
    const bool sent = Deliver(line, outgoing.command, BuildVqPacket(header, outgoing.data));
    for (int board = firstBoard; board < end; ++board)
        m_network.EndTransmit(line, board, sent);
    return sent;
}

// When the socket layer gives up, the two ends may disagree on the packet numbers: reset them and try again.
bool CommandSender::Deliver(int line, const VqCommand& command, ByteSpan packet)
{
    const NetworkTuningParams tuning = m_network.Tuning();
    const Delivery delivery{NeedsAck(command), std::chrono::milliseconds(tuning.m_nTxAckTimeOutInMSec),
                            tuning.m_nDRSocketMaxRetryTxEtherPacket};
    DRSocketLine& socket = m_network.Socket(line);
    const int port = command.CommandPort();
    std::size_t sent = 0;

    for (int attempt = 1; socket.IsLineSocketConnected() && !m_network.IsAbandoned(); ++attempt) {
        m_log.Extended("Netsend1:TxSocketPacket: iCmdPort=%d iResponsePort=%d uiReturnLength=%d\r\n", port,
                       command.ResponsePort(), sent);
        if (socket.TxSocketPacket(port, kAllBoardsAddress, packet, delivery, sent))
            return true;

        m_log.Error(
            "*** Netsend1:TxSocketPacket failed at attempt %d: iCmdPort=%d iResponsePort=%d uiReturnLength=%d\r\n",
            attempt, port, command.ResponsePort(), sent);
        m_log.Extended("Netsend1:TxSocketReset: iCmdPort=%d \r\n", port);
        if (!socket.TxSocketReset(port, kAllBoardsAddress)) {
            m_log.Error("*** Netsend1:TxSocketReset iCmdPort=%d failed at Segment %d Acquisition Board 1\r\n", port,
                        line + 1);
            break;
        }
        if (attempt >= tuning.m_nVQPacketMaxRetryTxSocketPacket)
            break;
    }
    return false;
}
