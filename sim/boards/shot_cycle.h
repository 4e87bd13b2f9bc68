#pragma once

#include "sim/boards/line.h"

namespace sim {

// Takes the boards of all lines through a shot together, as their trigger wire does.
class ShotCycle {
public:
    enum class Phase { Idle, Recording, AwaitingPilot, Processing, Sending, Holding };

    ShotCycle(std::deque<Line>& lines, TriggerWire& wire, const Site& site, bool instant)
        : m_lines(lines), m_wire(wire), m_site(site), m_instant(instant)
    {}

    // Acts on what the boards have put on the wire.
    void Listen();
    // Works for one board at most, so that commands are answered meanwhile. Gives the time of the next call.
    Time Advance(Time now);

    // A pulse at the trigger input. False when no board is armed and listening. While the boards are busy, one trigger
    // waits for them.
    bool TriggerFromOutside();

    Phase Now() const { return m_phase; }

    enum class Feeding { Done, Waiting, Fed };
    // Gives a line that sends the shot its next board's packets when it is about to run dry, touching that line
    // alone: Done when none of its boards has more to send, or the boards are not sending.
    Feeding FeedAlone(Line& line);
    // Triggers taken so far, which is the number of the latest shot.
    int Shots() const { return m_shots; }
    // Idle, and the controller has been told so.
    bool IsReady() const { return m_wire.ready; }
    // When the latest shot's last packet left for the controller, on the system's monotonic clock, which another
    // process on this machine reads too.
    std::chrono::steady_clock::time_point LastPacketSent() const { return m_lastPacketSent; }

private:
    struct Member {
        Line& line;
        Board& board;
    };

    Time Step(Time now);
    Time Idle(Time now);
    Time Record(Time now);
    Time AwaitPilot(Time now);
    Time Process(Time now);
    Time Send(Time now);
    Feeding Feed(Line& line);
    Time Hold(Time now);

    void Trigger();
    void Start(Time now);
    Time AskForPilot(Time now);
    Time Abort(Time now);
    Time Resume(Time now, bool unstack);
    Time Enter(Phase phase, Time now);

    std::vector<Member> Members(const std::function<bool(const Board&)>& condition) const;
    std::vector<Member> InShot() const;
    bool ShotPortsAreIdle() const;
    Clock::duration ControllersPatience() const;

    std::deque<Line>& m_lines;
    TriggerWire& m_wire;
    const Site& m_site;
    bool m_instant;

    Phase m_phase = Phase::Idle;
    int m_shots = 0;
    bool m_triggerWaiting = false;
    std::optional<bool> m_releaseUnstacking;
    std::deque<Board*> m_work; // boards that have yet to compute in this phase
    std::optional<Wavefield> m_wavefield;
    Time m_deadline = kNever; // of the phase
    Time m_holdoffEnd;
    Time m_announceAt = kNever;
    Time m_enabledAnyway;
    std::chrono::steady_clock::time_point m_lastPacketSent;
};

} // namespace sim
