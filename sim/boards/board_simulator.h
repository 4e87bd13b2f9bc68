#pragma once

#include "sim/boards/board_system.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace sim {

// A BoardSystem that runs by itself, on its own thread and by the Clock. Any thread may call it.
//
//     sim::BoardSimulator boards(sim::ParseOptions("--line 4,r --signal encoded"), [&](int line, Bytes frame)
//     {...}); boards.Deliver(1, frame); boards.Command("set 1 2 battery 9.09"); boards.With([](sim::BoardSystem&
//     system) { return system.BoardAt(1, 2).Count(sim::Code::Arm); });
class BoardSimulator {
public:
    // Gets every frame that the boards send, on the simulator's thread and with no lock held, to keep if it likes.
    using FrameSink = std::function<void(int line, Bytes frame)>;

    BoardSimulator(const Options& options, FrameSink sink);

    // A frame from the controller. It is only queued, so the caller may hold any lock.
    void Deliver(int line, ByteSpan frame);

    // A line of the control language (see control.h). Gives the answer; throws std::exception when it is refused.
    std::string Command(std::string_view text);

    // Looks at the boards, or changes them, while they stand still.
    template <class Action>
    auto With(Action action)
    {
        const std::scoped_lock lock(m_systemMutex);
        Wake();
        return action(m_system);
    }

private:
    void Wake();
    void Run(std::stop_token stop);

    FrameSink m_sink;
    std::mutex m_systemMutex;
    BoardSystem m_system;

    std::mutex m_inboxMutex;
    std::condition_variable_any m_inboxChanged;
    std::vector<BoardSystem::SentFrame> m_inbox;
    bool m_woken = false;

    std::jthread m_thread;
};

} // namespace sim
