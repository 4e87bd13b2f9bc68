#include "sim/boards/board_simulator.h"

#include "platform/process.h"
#include "sim/boards/control.h"

namespace sim {

BoardSimulator::Still::Still(BoardSimulator& simulator) : m_system(simulator.m_systemMutex)
{
    for (std::mutex& line : simulator.m_lineMutexes)
        m_lines.emplace_back(line);
}

BoardSimulator::BoardSimulator(const Options& options, FrameSink sink)
    : m_sink(std::move(sink)), m_system(options), m_lineMutexes(m_system.Lines().size()),
      m_queued(m_system.Lines().size()), m_thread([this](std::stop_token stop) { Run(stop); })
{}

void BoardSimulator::Deliver(int line, ByteSpan frame)
{
    std::vector<Bytes> frames;
    frames.emplace_back(frame.begin(), frame.end());
    Queue(line, std::move(frames));
}

void BoardSimulator::Answer(int line, std::vector<Bytes> frames)
{
    if (line < 1 || line > std::ssize(m_lineMutexes))
        return;
    Time due = kNever;
    {
        const std::scoped_lock lock(m_lineMutexes[line - 1]);
        const bool overtakes = [&] {
            const std::scoped_lock inbox(m_inboxMutex);
            return m_queued[line - 1] > 0;
        }();
        if (overtakes || !m_system.TakesAlone(line, frames)) {
            Queue(line, std::move(frames));
            return;
        }
        due = m_system.ReceiveAlone(line, std::move(frames), Clock::Now());
        // Still with the line held, so that its frames keep their order whichever thread moved it.
        for (Bytes& frame : m_system.TakeFrames(line))
            m_sink(line, std::move(frame));
    }
    CallBy(due);
}

void BoardSimulator::Queue(int line, std::vector<Bytes> frames)
{
    {
        const std::scoped_lock lock(m_inboxMutex);
        for (Bytes& frame : frames)
            m_inbox.push_back({line, std::move(frame)});
        if (line >= 1 && line <= std::ssize(m_queued))
            m_queued[line - 1] += static_cast<int>(frames.size());
    }
    m_inboxChanged.notify_one();
}

std::string BoardSimulator::Command(std::string_view text)
{
    return With([&](BoardSystem& system) { return RunControlCommand(system, text); });
}

void BoardSimulator::Wake()
{
    {
        const std::scoped_lock lock(m_inboxMutex);
        m_woken = true;
    }
    m_inboxChanged.notify_one();
}

void BoardSimulator::CallBy(Time due)
{
    {
        const std::scoped_lock lock(m_inboxMutex);
        if (due >= m_due)
            return;
        m_due = due;
        m_woken = true;
    }
    m_inboxChanged.notify_one();
}

void BoardSimulator::Run(std::stop_token stop)
{
    SetUpThread("boards");
    while (!stop.stop_requested()) {
        std::vector<BoardSystem::SentFrame> frames;
        {
            std::unique_lock lock(m_inboxMutex);
            if (const Time now = Clock::Now(); m_due > now)
                m_inboxChanged.wait_for(lock, stop, Clock::Real(m_due == kNever ? 1h : m_due - now),
                                        [&] { return m_woken || !m_inbox.empty(); });
            m_woken = false;
            // What moves the boards from here on tells the time of the move after.
            m_due = kNever;
            frames.swap(m_inbox);
        }
        Time due = kNever;
        {
            const Still still(*this);
            const Time now = Clock::Now();
            for (auto& [line, bytes] : frames)
                if (line >= 1 && line <= std::ssize(m_system.Lines()))
                    m_system.Receive(line, std::move(bytes), now);
            due = m_system.Advance(now);
            for (auto& [line, bytes] : m_system.TakeFrames())
                m_sink(line, std::move(bytes));
            // Received, so each line may take what follows on its own again.
            const std::scoped_lock lock(m_inboxMutex);
            for (const auto& [line, bytes] : frames)
                if (line >= 1 && line <= std::ssize(m_queued))
                    --m_queued[line - 1];
            m_due = std::min(m_due, due);
        }
    }
}

} // namespace sim
