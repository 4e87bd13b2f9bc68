#pragma once

#include "sim/boards/board_system.h"

// The least that will do as a controller, in a time of its own: it sends commands, takes numbered packets in order and
// acknowledges them.
class Bench {
public:
    struct Received {
        int line;
        int board;
        sim::Code code;
        Bytes data;
    };

    explicit Bench(std::string_view options);

    // To every board of every line, or to one board of line 1. Lets a moment pass.
    void Send(sim::Code code, const std::vector<std::int32_t>& words = {}, int board = 0);
    void Run(Clock::duration time);
    // Sends the parameters, with these words changed from those of a board that has just started, and arms.
    void SetUp(const std::map<sim::ParameterWord, std::int32_t>& changes = {});
    // Triggers, and lets the boards get as far as they can without the controller.
    void Shoot();

    int Count(sim::Code code) const;
    // What a board has sent in transfers of one kind, put together.
    sim::Trace Samples(sim::Code code, int line = 1, int board = 1) const;
    sim::Trace Channel(int channel, int length, int line = 1, int board = 1) const;

    sim::BoardSystem system;
    std::vector<Received> received; // on the shot port, since the last Shoot
    std::uint32_t sequence = 0;
    bool listening = true;
    sim::Time now;
    sim::Time due;

private:
    void Transmit(int line, std::uint32_t port, sim::FrameType type, ByteSpan payload);
    void Take(const sim::Frame& frame);

    std::map<std::pair<int, std::uint32_t>, std::uint32_t> m_lastNumber;
};
