#pragma once

#include "network/protocol/vq_packet.h"
#include "platform/event.h"

#include <map>
#include <mutex>
#include <set>

class LineNetwork;

struct Response {
    Bytes data;
    VqVersion version;
};

// Collects the answers to the one command that is in flight on a response port.
class ResponseTracker {
public:
    // Nothing selects the default, which follows from the tuning and the size of the system.
    using Timeout = std::optional<std::chrono::milliseconds>;

    explicit ResponseTracker(LineNetwork& network) : m_network(network) {}

    void Reset();
    // The line did not take the command: nothing more is awaited, and its boards are the ones that did not hear it.
    void LineUnreached(int line);
    // Whether a command's earlier passes and attempts have answered for it. A board that answered any attempt has
    // answered the command, so a command fails only on a board that stayed silent through every attempt.
    enum class Answers { Forget, Keep };

    void ExpectOne(int line, int board, std::uint32_t sequence, Timeout timeout = {});
    void ExpectAll(std::uint32_t sequence, Timeout timeout = {}, Answers answers = Answers::Forget)
    {
        ExpectLineGroup(sequence, timeout, 0, 1, answers);
    }
    // Lines first, first + step, ...
    void ExpectLineGroup(std::uint32_t sequence, Timeout timeout, int first, int step, Answers answers);

    // True when the answer was awaited and is new.
    bool OnResponse(int line, int board, std::uint32_t sequence, ByteSpan data, VqVersion version);

    // True when all answers came, or none was awaited. The time-out is a limit on silence: it starts again with
    // every answer.
    [[nodiscard]] bool CheckForValidResponse();

    // Nothing unless the last command was answered in full, by this board too.
    std::optional<Response> GetResponse(int line, int board) const;
    // The boards, as (line, board), that the last command awaited and did not hear from, in cable order.
    std::vector<std::pair<int, int>> Silent() const;
    bool ExpectsNothing() const;

    // The default time-out of a command to every board.
    std::chrono::milliseconds AllBoardsTimeout() const;

private:
    using BoardKey = std::pair<int, int>;

    void Begin(std::uint32_t sequence, std::chrono::milliseconds timeout);
    [[nodiscard]] bool WaitWhileAnswersArrive(std::chrono::milliseconds timeout);
    int ReceivedCount() const;
    void MarkBoards(bool complete);

    LineNetwork& m_network;
    Event m_hWaitingForResponse;

    mutable std::mutex m_mutex;
    std::map<BoardKey, std::optional<Response>> m_expected;
    // The boards whose answer the answers counts hold, which a later pass or attempt does not count again.
    std::set<BoardKey> m_counted;
    int m_iTotalResponseReceived = 0;
    bool m_waiting = false;
    std::uint32_t m_sequence = 0;
    std::chrono::milliseconds m_timeout{};
};
