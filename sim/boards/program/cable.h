#pragma once

#include "platform/bytes.h"

#include <functional>
#include <memory>

struct pcap;

namespace sim {

// The boards' end of a line: a network interface, through libpcap.
class Cable {
public:
    // Throws std::runtime_error when the interface cannot be opened.
    explicit Cable(const std::string& interface);

    // To poll; negative once the interface has gone.
    int Handle() const { return m_handle; }
    // Hands over the frames that are waiting.
    void Read(const std::function<void(ByteSpan)>& take);
    // May be called on another thread than Read. A frame that cannot be sent is lost, as on a real cable.
    void Write(ByteSpan frame) const;

private:
    std::unique_ptr<pcap, void (*)(pcap*)> m_capture;
    int m_handle;
};

} // namespace sim
