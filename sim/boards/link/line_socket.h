#pragma once

#include "sim/boards/link/protocol.h"
#include "sim/boards/link/wire.h"

#include <deque>

namespace sim {

// The boards' end of the socket layer. Packet numbers run per line and port, so all boards of a line share one.
class LineSocket {
public:
    LineSocket(int line, std::function<void(Bytes)> transmit) : m_line(line), m_transmit(std::move(transmit)) {}

    // Acknowledges what needs it. True when the payload is a new packet for the boards.
    bool Receive(const Frame& frame, Time now);
    // Queues a packet, which is sent until the controller acknowledges it.
    void Send(const Packet& packet);
    // Sends what is due and gives the time of the next call. A poor cable is tried again sooner.
    Time Advance(Time now, bool poorCable);

    // Drops what the boards from `first` to `last` still had to say.
    void Forget(int first, int last);
    void RestartNumbering();
    void SetTuning(const Tuning& tuning) { m_tuning = tuning; }

    std::size_t Backlog(Port port) const { return m_out[port].queue.size(); }
    // False from the time that a port gave up until the controller speaks again.
    bool IsHeard(Port port) const { return !m_out[port].abandoned; }
    const Address& Controller() const { return m_controller; }

private:
    struct Queued {
        int board;
        Bytes payload;
    };

    struct Outgoing {
        std::deque<Queued> queue;
        std::uint32_t firstNumber = 1; // of the head of the queue
        std::size_t next = 0;          // the entry to send next
        std::size_t sent = 0;          // entries that have been on the wire
        bool probing = true;           // one packet at a time, until one is acknowledged
        bool abandoned = false;        // nobody listened; mute until the controller speaks again
        bool resetDue = true;          // numbering began afresh, and the controller has not been told
        int silentRounds = 0;
        Time roundStart = kNever;
        Time silentSince = kNever;

        void Restart();
    };

    struct Incoming {
        std::uint32_t lastNumber = 0;
        Bytes lastPayload;
    };

    bool ReceiveData(const Frame& frame);
    void ReceiveAck(const Frame& frame, Time now);
    void TimeOut(Outgoing& out, Time now);
    void FillWindow(std::uint32_t port, Time now);
    void Transmit(int board, std::uint32_t port, FrameType type, std::uint32_t number, ByteSpan payload);

    int m_line;
    std::function<void(Bytes)> m_transmit;
    Tuning m_tuning;
    Address m_controller{};
    std::array<Incoming, kPortCount> m_in;
    std::array<Outgoing, kPortCount> m_out;
};

} // namespace sim
