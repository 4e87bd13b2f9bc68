#include "sim/boards/board_simulator.h"

#include "platform/process.h"
#include "sim/boards/control.h"

namespace sim {

BoardSimulator::BoardSimulator(const Options& options, FrameSink sink)
    : m_sink(std::move(sink)), m_system(options), m_thread([this](std::stop_token stop) { Run(stop); })
{}

void BoardSimulator::Deliver(int line, ByteSpan frame)
{
    {
        const std::scoped_lock lock(m_inboxMutex);
        m_inbox.push_back({line, Bytes(frame.begin(), frame.end())});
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

void BoardSimulator::Run(std::stop_token stop)
{
    SetUpThread("boards");
    for (Time due = Clock::Now(); !stop.stop_requested();) {
        std::vector<BoardSystem::SentFrame> frames;
        {
            std::unique_lock lock(m_inboxMutex);
            if (const Time now = Clock::Now(); due > now)
                m_inboxChanged.wait_for(lock, stop, Clock::Real(due == kNever ? 1h : due - now),
                                        [&] { return m_woken || !m_inbox.empty(); });
            m_woken = false;
            frames.swap(m_inbox);
        }
        {
            const std::scoped_lock lock(m_systemMutex);
            const Time now = Clock::Now();
            for (auto& [line, bytes] : frames)
                if (line >= 1 && line <= std::ssize(m_system.Lines()))
                    m_system.Receive(line, std::move(bytes), now);
            due = m_system.Advance(now);
            frames = m_system.TakeFrames();
        }
        for (auto& [line, bytes] : frames)
            m_sink(line, std::move(bytes));
    }
}

} // namespace sim
