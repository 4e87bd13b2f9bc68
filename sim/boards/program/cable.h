#pragma once

#include "platform/bytes.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

struct pcap;

namespace sim {

// The boards' end of a line: a network interface, through libpcap. Each line sends from a thread of its own, as the
// boards of every cable talk at once: handing a frame to a virtual card also costs the copy to whoever listens at its
// far end, so that one thread for all the lines would make the cables take turns.
class Cable {
public:
    // Throws std::runtime_error when the interface cannot be opened.
    explicit Cable(const std::string& interface);
    Cable(const Cable&) = delete;
    ~Cable();

    // To poll; negative once the interface has gone.
    int Handle() const { return m_handle; }
    // Hands over the frames that are waiting.
    void Read(const std::function<void(ByteSpan)>& take);
    // Queues a frame, which the line's thread sends in order. Any thread may call it. A frame that cannot be sent is
    // lost, as on a real cable.
    void Write(Bytes frame);

private:
    void Send(std::stop_token stop);

    std::unique_ptr<pcap, void (*)(pcap*)> m_capture;
    int m_handle;

    std::mutex m_outboxMutex;
    std::condition_variable_any m_outboxChanged;
    std::deque<Bytes> m_outbox;
    std::jthread m_sender;
};

} // namespace sim
