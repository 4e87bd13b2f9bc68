#pragma once

#include "network/boards/status_commands.h"
#include "network/startup/system_layout.h"

struct BoardCheck {
    int boards = 0;             // repeaters included
    bool layoutChanged = false; // since it was stored
};

// Walks along every line, board by board, powering up the next one where it is off.
class BoardSurvey {
public:
    BoardSurvey(LineNetwork& network, InitCommands& init, StatusCommands& status)
        : m_network(network), m_progress(network.Progress()), m_init(init), m_status(status)
    {}

    // Surveys the lines in parallel, and stores the layout and the longest record length. After a cancel the part
    // that was found is in the configuration, but is not stored.
    std::optional<BoardCheck> CheckAllBoards();

    // Whether the boards need the operator's tuning, and can take it, whenever they start.
    bool AdjustsSpeed() const { return m_adjustSpeed; }

private:
    std::vector<FoundLine> StartDiscoveryThreads();
    FoundLine FindBrenlosOnLine(int line, Clock::time_point start);
    void CheckLoaderVersion(int line, int board);
    void AdjustSpeed(int line, int board);
    std::optional<BoardInfo> AskStatus(int line, int board);
    int UsableChannels(int line, int board, const BoardInfo& info) const;
    bool ReachNextBoard(int line, int board, const BoardInfo& info);
    void LeaveOutExcessBoards(std::vector<FoundLine>& lines) const;

    LineNetwork& m_network;
    const NetworkProgress& m_progress;
    InitCommands& m_init;
    StatusCommands& m_status;
    std::atomic<bool> m_adjustSpeed = true;
};
