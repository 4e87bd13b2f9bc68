#pragma once

#include "platform/bytes.h"
#include "platform/descriptor.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

struct pcap;

namespace sim {

// The boards' end of a line: a network interface, through libpcap. Each line has a thread of its own, which hears the
// controller's frames, has the boards answer them and sends the answer, as the boards of every cable talk at once and
// answer with no one in between: a hand-over to another thread would cost each window of the transfer a wake-up.
class Cable {
public:
    // Gets the frames that were heard together, on the line's thread.
    using Listener = std::function<void(std::vector<Bytes> frames)>;

    // Throws std::runtime_error when the interface cannot be opened.
    explicit Cable(const std::string& interface);
    Cable(const Cable&) = delete;
    ~Cable();

    // Starts the line's thread, once.
    void Serve(Listener listener);
    // Ends the line's thread. Frames queued after it are not sent.
    void Stop();
    // Queues a frame, which the line's thread sends in order. Any thread may call it, with any lock held. A frame that
    // cannot be sent is lost, as on a real cable, and so is each frame once the interface has gone.
    void Write(Bytes frame);

private:
    void Run(std::stop_token stop, const Listener& listener);
    void Hear(const Listener& listener);
    void SendQueued();

    const std::string m_interface;
    std::unique_ptr<pcap, void (*)(pcap*)> m_capture;
    int m_handle;
    std::atomic<bool> m_gone = false;

    std::mutex m_outboxMutex;
    std::deque<Bytes> m_outbox;
    WakeUp m_outboxFilled;
    std::jthread m_thread;
};

} // namespace sim
