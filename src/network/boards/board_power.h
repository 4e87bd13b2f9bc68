#pragma once

#include "network/boards/management_commands.h"
#include "network/boards/status_commands.h"

// The sequences that reset boards and power them down. A board relays for those behind it, so they work from the far
// end of a line. They report to the progress dialog and hold no lock between commands. Lines and boards count from 0.
class BoardPower {
public:
    BoardPower(LineNetwork& network, InitCommands& init, StatusCommands& status)
        : m_network(network), m_progress(network.Progress()), m_init(init), m_status(status)
    {}

    // With `checkLoader`, true only when the board then answers from its boot loader.
    [[nodiscard]] bool ResetBoard(int line, int board, bool checkLoader);
    [[nodiscard]] bool ResetAllBoards();
    // False when any board may still be drawing full power.
    [[nodiscard]] bool PowerDownQuarvelCmd();

    // The last board that can be reached, or -1.
    int FindLinkBreak(int line);
    bool AnyBoardWithFullPowerDown() const;

private:
    enum class Outcome { Done, Failed, Unknown };

    bool HasFullPowerDown(int line, int board) const;
    [[nodiscard]] bool RestartBoard(int line, int board);
    [[nodiscard]] bool ResetLineBoards(int line, Clock::time_point start);
    [[nodiscard]] bool ResetInTurn(int line, int board);

    [[nodiscard]] bool PowerDownLine(int line);
    [[nodiscard]] bool SetToLowPower(int line, int board);
    Outcome PowerDownBoard(int line, int board);
    void ReportLinkBreak(int line, int lastReachable) const;

    LineNetwork& m_network;
    const NetworkProgress& m_progress;
    InitCommands& m_init;
    StatusCommands& m_status;
};
