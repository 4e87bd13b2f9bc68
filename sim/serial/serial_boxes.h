#pragma once

// The small boxes that hang on a serial port.

#include "sim/serial/serial_peer.h"

#include <vector>

namespace sim {

// Counts what a hole's cable has paid out. Asked with ">01RCD06A" and a carriage return, it answers
// "ACT <depth>" followed by two hexadecimal digits of the sum of the bytes after the 'A', and the terminator.
class CounterBox : public SerialPeer {
public:
    struct Options {
        char terminator = '\n';
        double startDepth = 12.5; // m
        double depthPerPoll = 0.25;
        Clock::duration delay = 15ms; // from the poll to the answer
    };

    explicit CounterBox(Options options);
    ~CounterBox() override;

    // Polls are answered only while it is on.
    void SetSilent(bool silent);
    // Every poll so far, byte for byte.
    std::vector<std::string> Polls() const;
    // The depth in the last answer.
    double LastDepth() const;

    static std::string Reply(double depth, char terminator);

private:
    void Received(std::string_view bytes) override;
    void Tick() override;

    const Options m_options;
    std::string m_pending;
    std::optional<Clock::time_point> m_answerAt;

    mutable std::mutex m_mutex;
    bool m_silent = false;
    std::vector<std::string> m_polls;
    double m_depth;
    double m_lastDepth = 0;
};

// Sounds its siren when the heartbeat, a "T" at each check of the program's watchdog, stays away for longer than its
// patience. A heartbeat after that silences it again.
class AlarmBox : public SerialPeer {
public:
    explicit AlarmBox(Clock::duration patience);
    ~AlarmBox() override;

    int Heartbeats() const;
    bool IsSounding() const;
    // How often it has started to sound.
    int Alarms() const;
    // Bytes that were not heartbeats.
    std::string Others() const;

private:
    void Received(std::string_view bytes) override;
    void Tick() override;

    const Clock::duration m_patience;
    mutable std::mutex m_mutex;
    Clock::time_point m_lastBeat;
    int m_heartbeats = 0;
    bool m_sounding = false;
    int m_alarms = 0;
    std::string m_others;
};

// Keeps every byte that the program sends, and when it came: the equipment that turns the event trigger's byte into a
// shot, or any other device that only listens.
class ByteListener : public SerialPeer {
public:
    ByteListener();
    ~ByteListener() override;

    // Every byte received, and when it came.
    std::string Bytes() const;
    std::vector<Clock::WallTime> Times() const;

private:
    void Received(std::string_view bytes) override;

    mutable std::mutex m_mutex;
    std::string m_bytes;
    std::vector<Clock::WallTime> m_times;
};

} // namespace sim
