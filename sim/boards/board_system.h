#pragma once

#include "sim/boards/shot_cycle.h"

namespace sim {

// All lines and boards. It has no thread and no timer: frames and the time go in, frames come out. Lines and boards
// count from 1, and one that does not exist throws std::out_of_range.
class BoardSystem {
public:
    struct SentFrame {
        int line;
        Bytes bytes;
    };

    explicit BoardSystem(const Options& options);

    void Receive(int line, Bytes frame, Time now);
    // To be called after anything was received or changed, and again at the time that it gives.
    Time Advance(Time now);
    // Each line's frames in the order that they were sent, the lines one after the other.
    std::vector<SentFrame> TakeFrames();

    // Whether a line may take these frames on its own, while the other lines go on: acknowledgements of the shot's
    // packets while the boards send them, on a cable without faults. Nothing else in the system is touched.
    bool TakesAlone(int line, std::span<const Bytes> frames);
    // Takes them so, moves that line on and gives it its next board's packets when it runs low. Gives the time by
    // which Advance is to be called: now once the line's shot port has gone quiet, which the shot cycle waits for.
    Time ReceiveAlone(int line, std::vector<Bytes> frames, Time now);
    std::vector<Bytes> TakeFrames(int line) { return std::exchange(m_sent.at(line - 1), {}); }

    std::deque<Line>& Lines() { return m_lines; }
    Line& LineAt(int line) { return m_lines.at(line - 1); }
    Board& BoardAt(int line, int board) { return LineAt(line).boards.at(board - 1); }
    ShotCycle& Cycle() { return m_cycle; }
    // Whether a board records the spread's channel, from 0.
    bool Wires(int channel) const;

    // Shakes every geophone during the next noise block: something for a self trigger to find.
    void Bump(double millivolts) { m_bump = millivolts; }

    Site site;

private:
    Time SendNoise(Time now);

    bool m_noiseMonitor;
    TriggerWire m_wire;
    std::deque<Line> m_lines;
    ShotCycle m_cycle;
    std::deque<std::vector<Bytes>> m_sent; // by line
    Time m_nextNoise;
    int m_noiseBlocks = 0;
    double m_bump = 0;
};

} // namespace sim
