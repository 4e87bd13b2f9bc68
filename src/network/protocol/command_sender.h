#pragma once

#include "network/protocol/line_network.h"
#include "network/protocol/response_tracker.h"
#include "network/protocol/vq_commands.h"

#include <deque>

// One packet of a command whose data differs from board to board, or from line to line. Counted from 0.
struct AddressedData {
    int line;
    int firstBoard;
    int lastBoard;
    Bytes data;
};

struct EachResult {
    bool succeeded = false;
    // The packet that its line did not take. Null when it was the answers that were missing.
    const AddressedData* unsent = nullptr;

    explicit operator bool() const { return succeeded; }
};

// Sends commands and waits for their answers, with the retries of the tuning record. Any thread; one command per
// response port is in flight. Lines and boards count from 0. In the no-boards mode everything succeeds at once.
class CommandSender {
public:
    using CommandLock = std::unique_lock<std::recursive_mutex>;

    explicit CommandSender(LineNetwork& network);

    LineNetwork& Network() const { return m_network; }

    // The senders take this lock themselves. Hold it as well to read the answers, or to keep several commands together.
    [[nodiscard]] CommandLock Lock(VqGroup group);

    [[nodiscard]] bool SendCmdToAll(const VqCommand& command, ByteSpan data = {});
    [[nodiscard]] bool SendCmdToAllFromLastToFirst(const VqCommand& command, ByteSpan data = {},
                                                   std::chrono::milliseconds delay = {});
    [[nodiscard]] bool SendCmdToOne(const VqCommand& command, int line, int board, ByteSpan data = {});
    // Sends the packets in order, acknowledged, then waits for every board of the system, for the usual time and
    // `extraTime`. Each attempt sends them all again, under a new identifier.
    EachResult SendCmdToEach(const VqCommand& command, std::span<const AddressedData> packets,
                             std::chrono::milliseconds extraTime = {});

    // A board's answer to the last command of the group.
    std::optional<Response> GetResponse(VqGroup group, int line, int board)
    {
        return Tracker(ResponsePortOf(group)).GetResponse(line, board);
    }
    // Whether the last command of the group waited for nobody: it wanted no answer, or there are no boards.
    bool ExpectsNothing(VqGroup group) { return Tracker(ResponsePortOf(group)).ExpectsNothing(); }
    std::vector<std::pair<int, int>> Silent(VqGroup group) { return Tracker(ResponsePortOf(group)).Silent(); }

    ResponseTracker& Tracker(int port) { return m_trackers.at(port); }

private:
    struct Outgoing {
        const VqCommand& command;
        std::uint32_t sequence;
        ByteSpan data;
    };
    // Sends to one line; told the attempt for its log lines. False ends the command.
    using LineSender = std::function<bool(const Outgoing&, int line, int attempt, int attempts)>;

    [[nodiscard]] bool SendInPasses(const char* name, const std::string& arguments, const VqCommand& command,
                                    ByteSpan data, const LineSender& sendToLine);
    bool Netsend1(const Outgoing& outgoing, int line, int firstBoard, int lastBoard);
    [[nodiscard]] bool Deliver(int line, const VqCommand& command, ByteSpan packet);
    bool NeedsAck(const VqCommand& command) const;

    static constexpr int kPorts = VQ_STATUS_PORT + 1;

    LineNetwork& m_network;
    const LayerLog& m_log;
    std::deque<ResponseTracker> m_trackers;
    std::array<std::recursive_mutex, kPorts> m_locks;
    std::array<std::uint32_t, kPorts> m_nCmdSequenceCounter{};
};
