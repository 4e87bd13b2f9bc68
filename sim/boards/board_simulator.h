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
//
// Each line has a lock of its own, and the system one over them all. A line that takes frames on its own holds only
// its lock, so that while the boards send a shot no line waits for another's answers or packets; all else, the
// timers and the commands among it, holds them all.
class BoardSimulator {
public:
    // Gets every frame that the boards send, in the order that they send them on each line, on whichever thread moved
    // the boards and while they stand still: it may only queue the frame, and call nothing of the simulator.
    using FrameSink = std::function<void(int line, Bytes frame)>;

    BoardSimulator(const Options& options, FrameSink sink);

    // A frame from the controller. It is only queued, so the caller may hold any lock.
    void Deliver(int line, ByteSpan frame);
    // Frames from the controller that were heard together on a line. Where the line may take them on its own, the
    // boards answer them on the caller's thread, as a board answers at once; otherwise they are queued as by Deliver.
    // The caller may hold any lock that the sink does not take.
    void Answer(int line, std::vector<Bytes> frames);

    // A line of the control language (see control.h). Gives the answer; throws std::exception when it is refused.
    std::string Command(std::string_view text);

    // Looks at the boards, or changes them, while they stand still.
    template <class Action>
    auto With(Action action)
    {
        const Still still(*this);
        Wake();
        return action(m_system);
    }

private:
    // The system lock and every line's, taken in that order.
    class Still {
    public:
        explicit Still(BoardSimulator& simulator);

    private:
        std::scoped_lock<std::mutex> m_system;
        std::vector<std::unique_lock<std::mutex>> m_lines;
    };

    void Queue(int line, std::vector<Bytes> frames);
    void Wake();
    // The boards' thread moves them again by then at the latest.
    void CallBy(Time due);
    void Run(std::stop_token stop);

    FrameSink m_sink;
    std::mutex m_systemMutex;
    BoardSystem m_system;
    std::deque<std::mutex> m_lineMutexes;

    std::mutex m_inboxMutex;
    std::condition_variable_any m_inboxChanged;
    std::vector<BoardSystem::SentFrame> m_inbox;
    // A line's frames that are queued, or taken from the queue and not yet received: the line takes no frame on its
    // own meanwhile, which would overtake them.
    std::vector<int> m_queued;
    bool m_woken = false;
    Time m_due{}; // of the next move, whichever thread made the last; the first is at once

    std::jthread m_thread;
};

} // namespace sim
