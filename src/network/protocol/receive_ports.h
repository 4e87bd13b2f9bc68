#pragma once

#include "network/protocol/command_sender.h"

#include <thread>

// Runs on the port thread of the packet's line, so on several threads at once. The line's next packet waits for it.
using PacketHandler = std::function<void(const BoardPacket&)>;

// The checks that a packet from a board has to pass on its port. A packet that fails one is logged.
std::optional<BoardPacket> CheckBoardPacket(int port, int line, ByteSpan bytes, const LayerLog& log);

// The threads that read ports 1 to 5, one per port and line.
class ReceivePorts {
public:
    explicit ReceivePorts(CommandSender& sender) : m_sender(sender), m_network(sender.Network()) {}

    [[nodiscard]] bool CreateStatusAndResponseThreads();
    // A packet whose payload is used is handed on only if it has its whole transfer header.
    [[nodiscard]] bool CreateShotDataThreads(const PacketHandler& handler);
    // What waits on the port when the threads start is stale, and is discarded.
    [[nodiscard]] bool CreateNoiseDataThreads(const PacketHandler& handler);

    // Afterwards no handler is running or will be called.
    void StopAll() { m_threads.clear(); }

private:
    [[nodiscard]] bool StartOnEveryLine(int port, const PacketHandler& handler);
    void ReadPort(int line, int port, const PacketHandler& handler, std::stop_token stop) const;
    void TrackResponse(int port, const BoardPacket& packet) const;

    CommandSender& m_sender;
    LineNetwork& m_network;
    std::vector<std::jthread> m_threads;
};
