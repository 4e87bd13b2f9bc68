#include "network/acquisition/setup/board_requests.h"

#include "platform/process.h"

BoardRequests::BoardRequests() : m_thread([this](std::stop_token stop) { Serve(stop); }) {}

BoardRequests::~BoardRequests()
{
    m_thread.request_stop();
    m_wake.notify_all();
}

void BoardRequests::Post(std::function<void()> request)
{
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(request));
    }
    m_wake.notify_one();
}

void BoardRequests::Serve(std::stop_token stop)
{
    SetUpThread("board requests", ThreadPriority::AboveNormal);
    while (true) {
        std::unique_lock lock(m_mutex);
        if (!m_wake.wait(lock, stop, [&] { return !m_queue.empty(); }))
            return;
        auto request = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        request();
    }
}
