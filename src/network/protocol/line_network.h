#pragma once

#include "model/config/network_tuning.h"
#include "network/link/link_context.h"
#include "network/protocol/packet_trace.h"

#include <mutex>

class CInitInfo;
class CQuarvel;
class DRSocketLine;

// The group address that all boards of a line accept. Lines are told apart by their cards.
inline constexpr MacAddress kAllBoardsAddress{0x01, 0x00, 0xFF, 0xFF, 0x00, 0x00};

// The lines as the commands see them: a socket each, the boards on it, and the timing in force.
// Lines and boards count from 0.
class LineNetwork {
public:
    LineNetwork(CInitInfo& config, NetworkCards& cards, CLogFile& log);
    ~LineNetwork();

    CInitInfo& Config() const { return m_config; }
    LinkContext& Context() { return m_context; }
    NetworkProgress& Progress() { return m_context.progress; }
    // The command layer's lines of the protocol log.
    const LayerLog& Log() const { return m_log; }

    // The lines that discovery found, and none once the configuration has given them up.
    int LinesInUse() const;
    void SetLinesInUse(int lines) { m_linesFound = lines; }
    int BoardsOn(int line) const;
    // Tells the threads that may not read the configuration, the packet trace's, what the board check has stored.
    void PublishLayout();
    int MaxBoardsPerLine() const;
    bool IsNoBoardsMode() const { return m_context.noBoards; }

    // The traffic words of the board records, which several threads write. Go through these.
    bool HasAnswered(int line, int board) const;
    void SetAnswered(int line, int board, bool answered);
    int AnswersCount(int line, int board) const;
    void CountAnswer(int line, int board);
    int PacketsSent(int line, int board) const;
    bool IsTransmitBusy(int line, int board) const;
    void BeginTransmit(int line, int board);
    void EndTransmit(int line, int board, bool sent);

    // Calls visit(line, board) in cable order.
    void ForEachBoard(auto visit) const
    {
        for (int line = 0; line < LinesInUse(); ++line)
            for (int board = 0; board < BoardsOn(line); ++board)
                visit(line, board);
    }

    DRSocketLine& Socket(int line) const { return *m_sockets.at(line); }
    // Makes the controller and the line number their commands from 1 again.
    [[nodiscard]] bool ResetCommandPort(int line) const;
    // Tells every card which form of the length word the tuning asks for.
    void ApplyEthernetTypeMode() const;

    // A copy of the configuration's record, which discovery may slow down for a while.
    NetworkTuningParams Tuning() const;
    void SetTuning(const NetworkTuningParams& tuning);
    NetworkTuningParams DefaultTuning() const;
    bool UserTuningIsDefault() const;
    // Raises the time-out and the retry counts to at least their defaults.
    void SlowDown();
    void RestoreUserTuning();

    // Ends every wait for a packet or an answer, for good.
    void Stop();
    // Whether a command under way should give up: the driver is stopping, or the operator cancelled.
    bool IsAbandoned() const { return m_stopped || m_context.progress.IsCancelled(); }

private:
    CQuarvel& Board(int line, int board) const;

    CInitInfo& m_config;
    PacketTrace m_trace; // outlives the cards
    LinkContext m_context;
    const LayerLog m_log;
    std::vector<std::unique_ptr<DRSocketLine>> m_sockets;
    std::atomic<int> m_linesFound = 0;
    std::atomic<bool> m_stopped = false;

    mutable std::mutex m_tuningMutex;
    NetworkTuningParams m_tuning;
};

// How long the socket layer tries to deliver one packet before it gives up.
std::chrono::milliseconds DeliveryTime(const NetworkTuningParams& tuning);
