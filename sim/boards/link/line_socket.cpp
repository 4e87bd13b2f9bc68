#include "sim/boards/link/line_socket.h"

namespace sim {
namespace {

// Twice this still fits into the controller's ring of 100 packets.
constexpr std::size_t kWindow = 32;

// A test that speeds up the clock does not make the controller's threads any quicker.
Clock::duration AtLeastReal(Clock::duration time, std::chrono::milliseconds real)
{
    const double speed = std::chrono::duration<double>(1s) / Clock::Real(1s);
    return std::max(time, std::chrono::duration_cast<Clock::duration>(real * speed));
}

} // namespace

void LineSocket::Outgoing::Restart()
{
    firstNumber = 1;
    next = sent = 0;
    probing = true;
    resetDue = true;
    silentRounds = 0;
    roundStart = kNever;
}

bool LineSocket::Receive(const Frame& frame, Time now)
{
    m_controller = frame.source;
    for (Outgoing& out : m_out)
        out.abandoned = false;

    switch (frame.type) {
    case FrameType::Message: return true;
    case FrameType::Data: return ReceiveData(frame);
    case FrameType::Ack: ReceiveAck(frame, now); break;
    case FrameType::Reset:
        m_in[frame.port] = {};
        // This may be a new controller, which resets no other port and expects number 1 on all of them.
        if (frame.port == kCommandPort)
            RestartNumbering();
        break;
    }
    return false;
}

bool LineSocket::ReceiveData(const Frame& frame)
{
    Incoming& in = m_in[frame.port];
    const bool sameNumber = frame.number == in.lastNumber;
    if (!sameNumber && frame.number != in.lastNumber + 1)
        return false;
    Transmit(1, frame.port, FrameType::Ack, 0, ByteWriter().U32(frame.number).Data());

    // The same number with other contents follows a reset that was lost.
    if (sameNumber && std::ranges::equal(frame.payload, in.lastPayload))
        return false;
    in = {frame.number, Bytes(frame.payload.begin(), frame.payload.end())};
    return true;
}

void LineSocket::ReceiveAck(const Frame& frame, Time now)
{
    Outgoing& out = m_out[frame.port];
    const std::uint32_t index = ByteReader(frame.payload).U32() - out.firstNumber;
    if (index >= out.sent)
        return;

    // The controller takes packets in order only, so this stands for the earlier ones as well.
    const std::size_t count = index + 1;
    out.queue.erase(out.queue.begin(), out.queue.begin() + count);
    out.firstNumber += count;
    out.sent -= count;
    out.next -= std::min(out.next, count);
    out.probing = false;
    out.silentRounds = 0;
    out.roundStart = out.silentSince = out.sent > 0 ? now : kNever;
}

void LineSocket::Send(const Packet& packet)
{
    if (Outgoing& out = m_out.at(packet.port); !out.abandoned && m_controller != Address{})
        out.queue.push_back({packet.board, WritePacket(packet)});
}

Time LineSocket::Advance(Time now, bool poorCable)
{
    const Clock::duration round = AtLeastReal(poorCable ? 10ms : std::max(m_tuning.ackTimeOut, 1) * 1ms, 5ms);
    Time due = kNever;
    for (std::uint32_t port = 0; port < kPortCount; ++port) {
        Outgoing& out = m_out[port];
        if (out.roundStart != kNever && now >= out.roundStart + round)
            TimeOut(out, now);
        FillWindow(port, now);
        if (out.roundStart != kNever)
            due = std::min(due, out.roundStart + round);
    }
    return due;
}

void LineSocket::TimeOut(Outgoing& out, Time now)
{
    const Clock::duration silence = now - out.silentSince;
    if (silence >= AtLeastReal(5s, 5s)) {
        out = {.abandoned = true};
    } else if (++out.silentRounds >= m_tuning.rounds && silence >= AtLeastReal(500ms, 100ms)) {
        out.Restart();
    } else {
        out.next = 0;
        out.probing = true;
        out.roundStart = kNever;
    }
}

void LineSocket::FillWindow(std::uint32_t port, Time now)
{
    Outgoing& out = m_out[port];
    const std::size_t end = std::min(out.queue.size(), out.probing ? 1 : kWindow);
    for (; out.next < end; ++out.next) {
        const Queued& packet = out.queue[out.next];
        const std::uint32_t number = out.firstNumber + out.next;
        // Once per fresh start: the controller takes a reset for a new stream, so a reset before each repeat of
        // packet 1 would have it take that packet anew whenever its acknowledgement was lost. A lost reset leaves
        // packet 1 unacknowledged, and the silence then starts the numbering, and the reset, again.
        if (number == 1 && std::exchange(out.resetDue, false))
            Transmit(packet.board, port, FrameType::Reset, number, ByteWriter().U32(0).Data());
        Transmit(packet.board, port, FrameType::Data, number, packet.payload);
        out.sent = std::max(out.sent, out.next + 1);
        out.roundStart = std::min(out.roundStart, now);
        out.silentSince = std::min(out.silentSince, now);
    }
}

void LineSocket::Forget(int first, int last)
{
    // Packets that have been on the wire keep their numbers and go on.
    for (Outgoing& out : m_out) {
        const auto forgotten = [&](const Queued& packet) { return packet.board >= first && packet.board <= last; };
        out.queue.erase(std::remove_if(out.queue.begin() + out.sent, out.queue.end(), forgotten), out.queue.end());
    }
}

void LineSocket::RestartNumbering()
{
    for (Outgoing& out : m_out) {
        out.Restart();
        out.silentSince = kNever;
    }
}

void LineSocket::Transmit(int board, std::uint32_t port, FrameType type, std::uint32_t number, ByteSpan payload)
{
    m_transmit(WriteFrame({m_controller, BoardAddress(m_line, board), m_tuning.ethernetType == 1, port, type, number,
                           static_cast<std::uint32_t>(m_line), payload}));
}

} // namespace sim
