#pragma once

#include "network/link/link_context.h"
#include "platform/bytes.h"

#include <initializer_list>
#include <mutex>
#include <thread>

// A frame: destination, source, a 32-bit length word, then the data.
inline constexpr std::size_t ETHER_DATA_LEN_NDX = 12;
inline constexpr std::size_t kEtherHeaderSize = 16;
inline constexpr std::size_t MAX_ETHER_DATA_SIZE = 1492;

// What the receive filter made of a frame.
enum class FrameVerdict { Taken = 1, Dropped = 0, Refused = -2, BadLength = -4 };

// The layer above a card. Called on the card's receive thread.
class UpperLayer {
public:
    virtual ~UpperLayer() = default;

    // True when the packet was taken. The bytes last for the call.
    [[nodiscard]] virtual bool Receive(ByteSpan data, const MacAddress& source) = 0;
    virtual int LineNumber() const = 0;
    virtual int GetSocketPortFillPercent(int port) const = 0;
};

// One opened network card and its receive thread.
class CEthernetNic {
public:
    CEthernetNic(LinkContext& context, UpperLayer& upperLayer);
    ~CEthernetNic();

    // Opens the card and starts reception. With `filter` the kernel drops all that is not from a board to this card.
    [[nodiscard]] bool Open(const std::string& name, const CaptureOptions& options, bool filter = true);
    void StopReception();
    const CaptureError& OpenError() const { return m_openError; }

    // Sends the pieces as one frame. Any thread.
    [[nodiscard]] bool TxPacket(const MacAddress& destination, std::initializer_list<ByteSpan> pieces);
    FrameVerdict GetNdisPacket(ByteSpan frame);

    // 1 selects the marked form of the length word.
    void SetEthernetTypeMode(int mode) { m_markedLength = mode == 1; }

    const CardState& State() const { return m_state; }
    CLogFile& Log() const { return m_context.log; }
    const UpperLayer& Upper() const { return m_upperLayer; }

private:
    [[nodiscard]] bool InitAdapter(const std::string& name, const CaptureOptions& options, bool filter);
    void SetFilter();
    void LogAdapterInformation() const;
    void ReceiveFrames(std::stop_token stop);
    FrameVerdict RefuseLength(std::uint32_t length, unsigned standardLength, std::size_t captured) const;

    LinkContext& m_context;
    UpperLayer& m_upperLayer;
    const LayerLog m_log;
    const int m_number;

    CardState m_state;
    MacAddress m_address{};
    CaptureError m_openError;
    std::unique_ptr<Capture> m_capture;
    std::atomic<bool> m_running = false;
    std::atomic<bool> m_markedLength = true;

    std::mutex m_transmitMutex;
    ByteWriter m_transmitFrame;

    std::jthread m_receiver;
};
