#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Commands that a receive thread wants sent, on a thread of their own: a port thread must not wait for the command
// lock while another command waits for answers that it may have to read.
class BoardRequests {
public:
    BoardRequests();
    ~BoardRequests();

    void Post(std::function<void()> request);

private:
    void Serve(std::stop_token stop);

    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::deque<std::function<void()>> m_queue;
    std::jthread m_thread;
};
