#pragma once

#include "sim/boards/board/board.h"
#include "sim/boards/link/line_socket.h"

namespace sim {

// A row of boards on one cable.
class Line {
public:
    Line(int number, const Options& options, int firstGeophone, TriggerWire& triggerWire,
         std::function<void(Bytes)> toController);
    Line(const Line&) = delete;

    void FromController(Bytes frame, Time now);
    // Gives the time of the next call.
    Time Advance(Time now);

    // Lost when the board cannot make itself heard.
    void Send(Board& board, Packet packet);
    void Send(Board& board, std::vector<Packet> packets);
    std::size_t Backlog(Port port) const { return m_socket.Backlog(port); }
    bool IsHeard(Port port) const { return m_socket.IsHeard(port); }
    // Whether the cable is whole, and every board is on, as far as this one.
    bool Reaches(int board) const;

    void ResetBoard(int board, BoardMode mode = BoardMode::Loader);
    // Cuts the cable behind a board; 0 is between the controller and the first.
    void Cut(int behindBoard = 0);
    // Cuts it at the controller when so many more frames of the shot port have passed.
    void CutAfterShotFrames(int frames) { m_framesUntilCut = frames; }
    void Mend();
    // The next commands of this kind do not arrive.
    void LoseCommands(Code code, int count) { m_commandsToLose[code] = count; }
    // Hands any bytes to the controller as a frame.
    void Inject(Bytes frame) { m_toController(std::move(frame)); }
    // Frames that are truncated, oversized or wrong in one field, and packets that claim what cannot be.
    void Garble();

    const int number;
    std::deque<Board> boards;
    WireFaults faults;
    // Sees every packet before it is sent, may change it, and drops it by answering false.
    std::function<bool(Packet&)> tamper;

private:
    void Arrive(ByteSpan bytes);
    void Dispatch(const Command& command);
    void Transmit(Bytes frame);

    std::function<void(Bytes)> m_toController;
    Wire m_inward, m_outward;
    LineSocket m_socket;
    Time m_now;
    std::optional<int> m_cutBehind;
    std::optional<int> m_framesUntilCut;
    std::map<Code, int> m_commandsToLose;
};

} // namespace sim
