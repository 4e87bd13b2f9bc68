#include "network/protocol/line_network.h"

#include "model/config/init_info.h"
#include "network/protocol/vq_packet.h"
#include "network/socket/line_socket.h"

LineNetwork::LineNetwork(CInitInfo& config, NetworkCards& cards, CLogFile& log)
    : m_config(config), m_context{cards, log, config.m_bNoBoards}, m_log(log, LogLayer::Command),
      m_tuning(config.m_Tuning)
{
    m_context.trace = &m_trace;
    for (int line = 0; line < kMaxLines; ++line)
        m_sockets.push_back(std::make_unique<DRSocketLine>(m_context, line + 1));
}

LineNetwork::~LineNetwork() = default;

int LineNetwork::LinesInUse() const
{
    return IsNoBoardsMode() ? std::min<int>(m_linesFound, m_config.GetNumLines()) : m_linesFound.load();
}

int LineNetwork::BoardsOn(int line) const
{
    return m_config.GetNumBoardsOnLine(line);
}

void LineNetwork::PublishLayout()
{
    for (int line = 0; line < kMaxLines; ++line)
        m_trace.SetBoardsOnLine(line, line < m_config.GetNumLines() ? m_config.GetNumBoardsOnLine(line) : 0);
}

int LineNetwork::MaxBoardsPerLine() const
{
    return m_config.GetMaxBoardsPerLine();
}

CQuarvel& LineNetwork::Board(int line, int board) const
{
    return m_config.m_Lines.at(line).m_Boards.at(board);
}

bool LineNetwork::HasAnswered(int line, int board) const
{
    return std::atomic_ref(Board(line, board).m_bAnswered);
}

void LineNetwork::SetAnswered(int line, int board, bool answered)
{
    std::atomic_ref(Board(line, board).m_bAnswered).store(answered);
}

int LineNetwork::AnswersCount(int line, int board) const
{
    return std::atomic_ref(Board(line, board).m_nAnswers);
}

void LineNetwork::CountAnswer(int line, int board)
{
    ++std::atomic_ref(Board(line, board).m_nAnswers);
}

int LineNetwork::PacketsSent(int line, int board) const
{
    return std::atomic_ref(Board(line, board).m_nPacketsSent);
}

bool LineNetwork::IsTransmitBusy(int line, int board) const
{
    return std::atomic_ref(Board(line, board).m_bTransmitBusy);
}

void LineNetwork::BeginTransmit(int line, int board)
{
    std::atomic_ref(Board(line, board).m_bTransmitBusy).store(true);
}

void LineNetwork::EndTransmit(int line, int board, bool sent)
{
    std::atomic_ref(Board(line, board).m_bTransmitBusy).store(false);
    if (sent)
        ++std::atomic_ref(Board(line, board).m_nPacketsSent);
}

bool LineNetwork::ResetCommandPort(int line) const
{
    return Socket(line).TxSocketReset(VQ_COMMAND_PORT, kAllBoardsAddress);
}

void LineNetwork::ApplyEthernetTypeMode() const
{
    const int mode = Tuning().m_nEthernetType;
    for (const auto& socket : m_sockets)
        socket->SetEthernetTypeMode(mode);
}

NetworkTuningParams LineNetwork::Tuning() const
{
    const std::scoped_lock lock(m_tuningMutex);
    return m_tuning;
}

void LineNetwork::SetTuning(const NetworkTuningParams& tuning)
{
    const std::scoped_lock lock(m_tuningMutex);
    m_tuning = tuning;
}

NetworkTuningParams LineNetwork::DefaultTuning() const
{
    return NetworkTuningParams(m_config.m_bWireless);
}

bool LineNetwork::UserTuningIsDefault() const
{
    return m_config.m_Tuning.IsEqual(DefaultTuning());
}

void LineNetwork::SlowDown()
{
    using Tuning = NetworkTuningParams;
    const Tuning defaults = DefaultTuning();
    const std::scoped_lock lock(m_tuningMutex);
    for (const auto value : {&Tuning::m_nTxAckTimeOutInMSec, &Tuning::m_nDRSocketMaxRetryTxEtherPacket,
                             &Tuning::m_nVQPacketMaxRetryTxSocketPacket, &Tuning::m_nVQPacketMaxRetryTxVQPacket})
        m_tuning.*value = std::max(m_tuning.*value, defaults.*value);
}

void LineNetwork::RestoreUserTuning()
{
    SetTuning(m_config.m_Tuning);
}

void LineNetwork::Stop()
{
    m_stopped = true;
    for (const auto& socket : m_sockets)
        socket->StopLineSocket();
}

std::chrono::milliseconds DeliveryTime(const NetworkTuningParams& tuning)
{
    return std::chrono::milliseconds(tuning.m_nTxAckTimeOutInMSec) * tuning.m_nVQPacketMaxRetryTxSocketPacket *
           tuning.m_nDRSocketMaxRetryTxEtherPacket;
}
