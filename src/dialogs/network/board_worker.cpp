#include "dialogs/network/board_worker.h"

#include "platform/process.h"

#include <QMetaObject>
#include <QObject>

BoardWorker::BoardWorker(QObject& receiver, std::string name, Job repeat)
    : m_receiver(receiver), m_name(std::move(name)), m_repeat(std::move(repeat))
{}

BoardWorker::~BoardWorker()
{
    Stop();
}

void BoardWorker::Start()
{
    if (!m_thread.joinable())
        m_thread = std::jthread([this](std::stop_token stop) { Loop(std::move(stop)); });
}

void BoardWorker::Stop()
{
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
}

void BoardWorker::Wake()
{
    {
        const std::lock_guard lock(m_mutex);
        m_wanted = true;
    }
    m_wake.Set();
}

void BoardWorker::SetPeriod(std::optional<Clock::duration> period)
{
    const std::lock_guard lock(m_mutex);
    m_period = period;
}

void BoardWorker::Post(Job job)
{
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.Set();
}

void BoardWorker::Deliver(Delivery delivery)
{
    if (delivery)
        QMetaObject::invokeMethod(&m_receiver, std::move(delivery), Qt::QueuedConnection);
}

void BoardWorker::Loop(std::stop_token stop)
{
    SetUpThread(m_name, ThreadPriority::Lowest);
    while (!stop.stop_requested()) {
        std::optional<Clock::duration> period;
        {
            const std::lock_guard lock(m_mutex);
            period = m_period;
        }
        const bool timedOut = !m_wake.Wait(period.value_or(kForever), stop);
        if (stop.stop_requested())
            return;
        bool wanted = false;
        for (;;) {
            Job job;
            {
                const std::lock_guard lock(m_mutex);
                wanted = std::exchange(m_wanted, false) || wanted;
                if (m_jobs.empty())
                    break;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            Deliver(job());
            if (stop.stop_requested())
                return;
        }
        if (m_repeat && (wanted || (timedOut && period)))
            Deliver(m_repeat());
    }
}
