#pragma once

#include "network/link/ethernet_nic.h"
#include "network/socket/socket_port.h"
#include "platform/clock.h"

// The numbers appear in the protocol log.
enum class ReceiveResult {
    Packet = 1,
    Nothing = 0,
    BadPort = -1,
    NotConnected = -2,
    Repeated = -3,
    OutOfSequence = -4
};

// How a message is sent: numbered and repeated until acknowledged, or once.
struct Delivery {
    bool acknowledged = true;
    std::chrono::milliseconds timeout{100};
    int rounds = 11;
};

// Numbered, acknowledged packets on the ten ports of one line. Opened and closed while no other thread uses it.
class DRSocketLine final : private UpperLayer {
public:
    DRSocketLine(LinkContext& context, int lineNumber);
    ~DRSocketLine() override;

    // Returns what went wrong, or nothing.
    std::optional<CaptureError> OpenLineSocket(const std::string& cardName, const CaptureOptions& options);
    // Wakes every thread that waits on a port; from now on they get NotConnected.
    void StopLineSocket();
    void CloseLineSocket();
    bool IsLineSocketConnected() const { return m_connected; }
    std::optional<MacAddress> GetLineSocketAddress() const;
    void SetEthernetTypeMode(int mode);

    // `delivered` is the number of bytes that need not be sent again.
    [[nodiscard]] bool TxSocketPacket(int port, const MacAddress& destination, ByteSpan message,
                                      const Delivery& delivery, std::size_t& delivered);
    // Makes both ends number the port's packets from 1 again.
    [[nodiscard]] bool TxSocketReset(int port, const MacAddress& destination);

    // Waits for the next packet of the port, acknowledges it if it is numbered, and swaps it into `packet`.
    ReceiveResult ReceiveSocketPacket(int port, SocketPacket& packet, Clock::duration timeout = kForever);
    void FlushSocketPort(int port);

    int LineNumber() const override { return m_lineNumber; }
    int GetSocketPortFillPercent(int port) const override;

private:
    class Message;

    [[nodiscard]] bool Receive(ByteSpan data, const MacAddress& source) override { return RxDRSocket(data, source); }
    [[nodiscard]] bool RxDRSocket(ByteSpan data, const MacAddress& source);
    bool CheckHeader(const SocketHeader& header, bool complete) const;
    ReceiveResult RetrieveSocketPacket(int port, std::unique_lock<std::mutex>& lock, SocketPacket& packet);

    [[nodiscard]] bool Transmit(int port, SocketType type, std::uint32_t number, const MacAddress& destination,
                                ByteSpan payload);
    [[nodiscard]] bool SendReset(int port, const MacAddress& destination);
    [[nodiscard]] bool SendFrom(std::size_t first, const Message& message, int port, SocketType type,
                                const MacAddress& destination);
    std::size_t CollectAcks(std::size_t first, const Message& message, int port, Clock::duration timeout);
    [[nodiscard]] bool GetSocketResponse(int port, std::uint32_t number);
    void TxSocketResponse(int port, const MacAddress& destination, std::uint32_t number);

    LinkContext& m_context;
    const LayerLog m_log;
    const int m_lineNumber;
    std::atomic<bool> m_connected = false;
    std::array<DRSocketPort, DR_MAX_SOCKET> m_Socket;
    std::unique_ptr<CEthernetNic> m_card;
};
