#pragma once

#include "network/socket/socket_header.h"
#include "platform/capture/network_cards.h"

#include <condition_variable>
#include <mutex>

struct SocketPacket {
    SocketType type = DR_TYPE_DATA;
    std::uint32_t number = 0;
    MacAddress source{};
    Bytes payload;
};

// The received packets of one port, oldest first. Entries keep their memory, so a running port allocates nothing.
class PacketRing {
public:
    static constexpr int kSize = 100;

    int Count() const { return m_count; }
    bool IsFull() const { return m_count >= kSize - 1; }
    bool HoldsAck() const { return m_acks > 0; }
    bool HoldsData() const { return m_count > m_acks; }
    SocketPacket& Front() { return m_entries[m_first]; }

    void Push(const SocketHeader& header, const MacAddress& source, ByteSpan payload)
    {
        SocketPacket& entry = m_entries[(m_first + m_count++) % kSize];
        entry.type = header.type;
        entry.number = header.number;
        entry.source = source;
        entry.payload.assign(payload.begin(), payload.end());
        m_acks += header.type == DR_TYPE_ACK;
    }

    void Pop()
    {
        m_acks -= Front().type == DR_TYPE_ACK;
        m_first = (m_first + 1) % kSize;
        --m_count;
    }

    void Clear() { m_count = m_acks = 0; }

private:
    std::array<SocketPacket, kSize> m_entries;
    int m_first = 0;
    int m_count = 0;
    int m_acks = 0;
};

// One port of one line. A sender waiting for acknowledgements and a reader waiting for data share its ring.
struct DRSocketPort {
    std::mutex transmitMutex; // one message at a time uses the port's numbers

    mutable std::mutex mutex; // guards the rest
    std::condition_variable arrival;
    PacketRing ring;
    std::uint32_t lastReceived = 0;
    std::uint32_t m_uiLastPacketIdTx = 1; // the number of the next DATA packet to send
    int ackSkips = 0;                     // how often the reader found an acknowledgement in its way
    int otherSkips = 0;                   // how often the sender found anything else in its way
    int resets = 0;

    void Reset()
    {
        ring.Clear();
        lastReceived = 0;
        m_uiLastPacketIdTx = 1;
        ackSkips = otherSkips = 0;
        ++resets;
    }
};
