#include "network/socket/line_socket.h"

namespace {

constexpr int kNoisePort = 4;
constexpr int kMaxSkips = 5;
constexpr auto kAckWaitSlice = 100ms;
constexpr auto kAckTimePerFullPacket = 5ms;

bool IsPort(int port)
{
    return port >= 0 && port < DR_MAX_SOCKET;
}

std::array<std::uint8_t, 4> WordPayload(std::uint32_t word)
{
    return {std::uint8_t(word), std::uint8_t(word >> 8), std::uint8_t(word >> 16), std::uint8_t(word >> 24)};
}

bool IsReset(const SocketHeader& header, ByteSpan payload)
{
    ByteReader in(payload);
    return header.type == DR_TYPE_CMD && in.Read<SocketCommand>() == SocketCommand::Reset && in.Ok();
}

} // namespace

// A message cut into consecutively numbered packets.
class DRSocketLine::Message {
public:
    Message(ByteSpan bytes, std::uint32_t firstNumber) : m_bytes(bytes), m_firstNumber(firstNumber) {}

    std::size_t FullPackets() const { return m_bytes.size() / kMaxSocketPayload; }
    std::size_t Packets() const { return (m_bytes.size() + kMaxSocketPayload - 1) / kMaxSocketPayload; }
    std::size_t Offset(std::size_t index) const { return std::min(index * kMaxSocketPayload, m_bytes.size()); }
    std::uint32_t Number(std::size_t index) const { return m_firstNumber + static_cast<std::uint32_t>(index); }
    ByteSpan Payload(std::size_t index) const
    {
        return m_bytes.subspan(Offset(index), Offset(index + 1) - Offset(index));
    }

private:
    ByteSpan m_bytes;
    std::uint32_t m_firstNumber;
};

DRSocketLine::DRSocketLine(LinkContext& context, int lineNumber)
    : m_context(context), m_log(context.log, LogLayer::Socket), m_lineNumber(lineNumber)
{}

DRSocketLine::~DRSocketLine()
{
    CloseLineSocket();
}

std::optional<CaptureError> DRSocketLine::OpenLineSocket(const std::string& cardName, const CaptureOptions& options)
{
    CloseLineSocket();
    for (DRSocketPort& port : m_Socket)
        port.Reset();

    UpperLayer& self = *this;
    auto card = std::make_unique<CEthernetNic>(m_context, self);
    if (!card->Open(cardName, options))
        return card->OpenError();
    m_card = std::move(card);
    m_connected = true;
    return std::nullopt;
}

void DRSocketLine::StopLineSocket()
{
    m_connected = false;
    for (DRSocketPort& port : m_Socket) {
        const std::scoped_lock lock(port.mutex);
        port.arrival.notify_all();
    }
}

void DRSocketLine::CloseLineSocket()
{
    StopLineSocket();
    m_card.reset();
}

std::optional<MacAddress> DRSocketLine::GetLineSocketAddress() const
{
    return m_card ? m_card->State().address : std::nullopt;
}

void DRSocketLine::SetEthernetTypeMode(int mode)
{
    if (m_card)
        m_card->SetEthernetTypeMode(mode);
}

int DRSocketLine::GetSocketPortFillPercent(int port) const
{
    if (!IsPort(port))
        return 0;
    const std::scoped_lock lock(m_Socket[port].mutex);
    return m_Socket[port].ring.Count() * 100 / PacketRing::kSize;
}

void DRSocketLine::FlushSocketPort(int port)
{
    const std::scoped_lock lock(m_Socket.at(port).mutex);
    m_Socket[port].ring.Clear();
}

// Receiving

bool DRSocketLine::CheckHeader(const SocketHeader& header, bool complete) const
{
    if (!complete)
        m_log.Error("*** RxDRSocket: Bad socket packet Len < DR_SOCKET_HEADER_SIZE\r\n");
    else if (header.identifier != DR_SOCKET_HEADER_ID)
        m_log.Error("*** RxDRSocket:  Bad DR_SOCKET_HEADER_ID\r\n");
    else if (header.majorVersion != DR_SOCKET_MAJOR_VERSION)
        m_log.Error("*** RxDRSocket:  Not compatible DR_SOCKET_MAJOR_VERSION\r\n");
    else if (header.port >= DR_MAX_SOCKET)
        m_log.Error("*** RxDRSocket:  Port:%d Port>=DR_MAX_SOCKET\r\n", header.port);
    else if (header.type >= DR_TYPE_UNDEFINED)
        m_log.Error("*** RxDRSocket:  RxSocketType=%d RxSocketType>=DR_TYPE_UNDEFINED\r\n",
                    static_cast<int>(header.type));
    else if (!header.sumIsRight)
        m_log.Error("*** RxDRSocket:  Segment:%d  Port:%d uiRxPacketNumber=%d  Bad CRC\r\n", m_lineNumber, header.port,
                    header.number);
    else
        return true;
    return false;
}

bool DRSocketLine::RxDRSocket(ByteSpan data, const MacAddress& source)
{
    ByteReader in(data);
    const SocketHeader header = ReadSocketHeader(in);
    if (!CheckHeader(header, in.Ok()))
        return false;
    const ByteSpan payload = in.Take(in.Remaining());

    DRSocketPort& port = m_Socket[header.port];
    std::unique_lock lock(port.mutex);
    if (IsReset(header, payload)) {
        port.Reset();
        m_log.Error("*** RxDRSocket:  Segment:%d  Port:%d Got Reset Cmd\r\n", m_lineNumber, header.port);
        return true;
    }
    if (port.ring.IsFull()) {
        if (header.port != kNoisePort) {
            m_log.Error("*** RxDRSocket:  Segment:%d  Port:%d Receive buffer full\r\n", m_lineNumber, header.port);
            return false;
        }
        port.ring.Clear(); // old noise is of no interest
    }
    port.ring.Push(header, source, payload);
    lock.unlock();
    port.arrival.notify_all();
    m_log.Basic("RxDRSocket:  Segment:%d  Port:%d Added socket packet %d\r\n", m_lineNumber, header.port,
                header.number);
    return true;
}

ReceiveResult DRSocketLine::ReceiveSocketPacket(int portNumber, SocketPacket& packet, Clock::duration timeout)
{
    if (!IsPort(portNumber)) {
        m_log.Error("*** WaitForSocketPacket: Port:%d iPort>=DR_MAX_SOCKET\r\n", portNumber);
        return ReceiveResult::BadPort;
    }
    DRSocketPort& port = m_Socket[portNumber];
    std::unique_lock lock(port.mutex);
    port.arrival.wait_for(lock, Clock::Real(timeout), [&] { return !m_connected || port.ring.HoldsData(); });
    if (!m_connected)
        return ReceiveResult::NotConnected;
    return port.ring.HoldsData() ? RetrieveSocketPacket(portNumber, lock, packet) : ReceiveResult::Nothing;
}

ReceiveResult DRSocketLine::RetrieveSocketPacket(int portNumber, std::unique_lock<std::mutex>& lock,
                                                 SocketPacket& packet)
{
    DRSocketPort& port = m_Socket[portNumber];
    SocketPacket& oldest = port.ring.Front();
    if (oldest.type == DR_TYPE_ACK) {
        if (port.ackSkips++ == kMaxSkips) {
            m_log.Error("*** RetrieveSocketPacket:  Segment:%d Port:%d Got Too Many Ack %d\r\n", m_lineNumber,
                        portNumber, oldest.number);
            port.ring.Pop();
            port.ackSkips = 0;
        }
        return ReceiveResult::Nothing;
    }
    port.ackSkips = 0;
    std::swap(packet, oldest);
    oldest.type = packet.type;
    port.ring.Pop();
    if (packet.type == DR_TYPE_MSG) {
        m_log.Basic("RetrieveSocketPacket: iRxSocketType=DR_TYPE_MSG\r\n");
        return ReceiveResult::Packet;
    }

    const bool repeated = packet.number == port.lastReceived;
    if (!repeated && packet.number != port.lastReceived + 1) {
        m_log.Error("*** RetrieveSocketPacket:  Segment:%d  Port:%d  socket Id greater than expected %d \r\n",
                    m_lineNumber, portNumber, packet.number);
        return ReceiveResult::OutOfSequence;
    }
    port.lastReceived = packet.number;
    lock.unlock();

    // A repeat means that the first acknowledgement was lost.
    TxSocketResponse(portNumber, packet.source, packet.number);
    if (repeated) {
        m_log.Error("*** RetrieveSocketPacket:  Segment:%d  Port:%d  Already Got socket Packet Id %d \r\n",
                    m_lineNumber, portNumber, packet.number);
        return ReceiveResult::Repeated;
    }
    m_log.Basic("RetrieveSocketPacket:  Segment:%d  Port:%d  Got Good socket Id %d \r\n", m_lineNumber, portNumber,
                packet.number);
    return ReceiveResult::Packet;
}

// Sending

bool DRSocketLine::Transmit(int port, SocketType type, std::uint32_t number, const MacAddress& destination,
                            ByteSpan payload)
{
    return m_card->TxPacket(destination, {BuildSocketHeader(port, type, m_lineNumber, number), payload});
}

void DRSocketLine::TxSocketResponse(int port, const MacAddress& destination, std::uint32_t number)
{
    if (m_context.noBoards)
        return;
    m_log.Basic("TxSocketResponse:  Segment=%d iPort=%d RxPacketId=%d\r\n", m_lineNumber, port, number);
    // An acknowledgement that the card would not take is as good as lost: the board sends its frame again.
    static_cast<void>(Transmit(port, DR_TYPE_ACK, 0, destination, WordPayload(number)));
}

bool DRSocketLine::TxSocketReset(int portNumber, const MacAddress& destination)
{
    if (m_context.noBoards)
        return true;
    if (!IsPort(portNumber)) {
        m_log.Error("*** TxSocketCmd:  Segment:%d  Port:%d iPort>=DR_MAX_SOCKET\r\n", m_lineNumber, portNumber);
        return false;
    }
    if (!m_connected)
        return false;

    const std::scoped_lock transmitting(m_Socket[portNumber].transmitMutex);
    return SendReset(portNumber, destination);
}

bool DRSocketLine::SendReset(int portNumber, const MacAddress& destination)
{
    DRSocketPort& port = m_Socket[portNumber];
    std::unique_lock lock(port.mutex);
    const std::uint32_t number = port.m_uiLastPacketIdTx;
    port.Reset();
    lock.unlock();
    return Transmit(portNumber, DR_TYPE_CMD, number, destination,
                    WordPayload(static_cast<std::uint32_t>(SocketCommand::Reset)));
}

bool DRSocketLine::TxSocketPacket(int portNumber, const MacAddress& destination, ByteSpan bytes,
                                  const Delivery& delivery, std::size_t& delivered)
{
    delivered = m_context.noBoards ? bytes.size() : 0;
    if (m_context.noBoards)
        return true;
    if (!IsPort(portNumber)) {
        m_log.Error("*** TxSocketPacket:  Segment:%d  Port:%d iPort>=DR_MAX_SOCKET\r\n", m_lineNumber, portNumber);
        return false;
    }
    if (!m_connected)
        return false;

    DRSocketPort& port = m_Socket[portNumber];
    const std::scoped_lock transmitting(port.transmitMutex);
    std::unique_lock lock(port.mutex);
    if (port.m_uiLastPacketIdTx == 1 && delivery.acknowledged) {
        // The boards may still count from an earlier run.
        lock.unlock();
        m_log.Error("*** TxSocketPacket:  Segment:%d  port:%d TxSocketReset Because m_uiLastPacketIdTx==1 \r\n",
                    m_lineNumber, portNumber);
        // Should the reset not go out, the packet below is not acknowledged, and its rounds report that.
        static_cast<void>(SendReset(portNumber, destination));
        lock.lock();
    }
    const Message message(bytes, port.m_uiLastPacketIdTx);
    const int resets = port.resets;
    lock.unlock();

    if (!delivery.acknowledged) {
        delivered = SendFrom(0, message, portNumber, DR_TYPE_MSG, destination) ? bytes.size() : 0;
        return delivered == bytes.size();
    }

    std::size_t acknowledged = 0;
    int round = 0;
    while (acknowledged < message.Packets() && round < delivery.rounds && m_connected &&
           !m_context.progress.IsCancelled()) {
        ++round;
        // A frame that the card would not take is as good as lost: the next round repeats it.
        static_cast<void>(SendFrom(acknowledged, message, portNumber, DR_TYPE_DATA, destination));
        acknowledged = CollectAcks(acknowledged, message, portNumber, delivery.timeout);
    }
    delivered = message.Offset(acknowledged);

    // After a reset from the boards the count stays at 1, so that the next message starts afresh.
    lock.lock();
    if (port.resets == resets)
        port.m_uiLastPacketIdTx = message.Number(acknowledged);
    lock.unlock();

    if (acknowledged < message.Packets()) {
        m_log.Error("*** TxSocketPacket:  Segment:%d  port:%d failed to send all packets at retry :%d\r\n",
                    m_lineNumber, portNumber, round);
        return false;
    }
    m_log.Basic("TxSocketPacket:  Segment:%d  port:%d Got last packet response at retry :%d\r\n", m_lineNumber,
                portNumber, round);
    return true;
}

bool DRSocketLine::SendFrom(std::size_t first, const Message& message, int port, SocketType type,
                            const MacAddress& destination)
{
    for (std::size_t index = first; index < message.Packets(); ++index) {
        m_log.Extended("TxSocketPacket:  Segment:%d  port:%d Sending packet %d\r\n", m_lineNumber, port,
                       message.Number(index));
        if (!m_connected || !Transmit(port, type, message.Number(index), destination, message.Payload(index)))
            return false;
    }
    return true;
}

// Returns the index of the first packet that is still unacknowledged. One timer covers the whole round.
std::size_t DRSocketLine::CollectAcks(std::size_t first, const Message& message, int port, Clock::duration timeout)
{
    const auto deadline =
        Clock::Now() + timeout + kAckTimePerFullPacket * static_cast<int>(message.FullPackets() - first);
    for (std::size_t index = first; index < message.Packets(); ++index) {
        while (!GetSocketResponse(port, message.Number(index))) {
            if (!m_connected || Clock::Now() >= deadline) {
                m_log.Error("*** TxSocketPacket:  Segment:%d  port:%d did not Get %sresponse:%d\r\n", m_lineNumber,
                            port, index < message.FullPackets() ? "" : "last packet ", message.Number(index));
                return index;
            }
        }
    }
    return message.Packets();
}

bool DRSocketLine::GetSocketResponse(int portNumber, std::uint32_t number)
{
    DRSocketPort& port = m_Socket[portNumber];
    std::unique_lock lock(port.mutex);
    port.arrival.wait_for(lock, Clock::Real(kAckWaitSlice), [&] { return !m_connected || port.ring.HoldsAck(); });
    if (!m_connected || port.ring.Count() == 0)
        return false;

    if (port.ring.Front().type != DR_TYPE_ACK) {
        m_log.Error("*** GetSocketResponse:  Segment:%d Port:%d Got other than Ack in Response\r\n", m_lineNumber,
                    portNumber);
        if (port.otherSkips++ == kMaxSkips) {
            port.ring.Pop();
            port.otherSkips = 0;
        }
        return false;
    }
    port.otherSkips = 0;
    ByteReader in(port.ring.Front().payload);
    const std::uint32_t acknowledged = in.U32();
    port.ring.Pop();

    if (!in.Ok())
        m_log.Error("*** GetSocketResponse:  Segment:%d  Port:%d Bad Response LEN\r\n", m_lineNumber, portNumber);
    else if (acknowledged != number)
        m_log.Error("*** GetSocketResponse:  Segment:%d  Port:%d Bad Response ID:%d\r\n", m_lineNumber, portNumber,
                    acknowledged);
    else
        m_log.Basic("GetSocketResponse:  Segment:%d  Port:%d Good Response:%d\r\n", m_lineNumber, portNumber, number);
    return in.Ok() && acknowledged == number;
}
