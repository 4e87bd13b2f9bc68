#include "sim/boards/program/cable.h"

#include "platform/process.h"

#include <linux/if_packet.h>
#include <pcap/pcap.h>
#include <stdexcept>
#include <sys/socket.h>

namespace sim {
namespace {

constexpr int kLongestFrame = 1514;

} // namespace

Cable::Cable(const std::string& interface) : m_capture(nullptr, pcap_close)
{
    char error[PCAP_ERRBUF_SIZE] = "";
    m_capture.reset(pcap_create(interface.c_str(), error));
    if (!m_capture)
        throw std::runtime_error(interface + ": " + error);

    pcap_t* capture = m_capture.get();
    pcap_set_snaplen(capture, kLongestFrame);
    pcap_set_promisc(capture, 1); // every board has an address of its own
    pcap_set_immediate_mode(capture, 1);
    if (pcap_activate(capture) < 0 || pcap_setdirection(capture, PCAP_D_IN) < 0 ||
        pcap_setnonblock(capture, 1, error) < 0)
        throw std::runtime_error(interface + ": " + pcap_geterr(capture));
    m_handle = pcap_get_selectable_fd(capture);

    // The frames that the boards send need not be copied back to them. Older kernels do it anyway.
    const int yes = 1;
    setsockopt(m_handle, SOL_PACKET, PACKET_IGNORE_OUTGOING, &yes, sizeof yes);
    m_sender = std::jthread([this, interface](std::stop_token stop) {
        SetUpThread(interface);
        Send(stop);
    });
}

Cable::~Cable()
{
    // Before the capture closes, which the thread sends through.
    m_sender.request_stop();
    if (m_sender.joinable())
        m_sender.join();
}

void Cable::Read(const std::function<void(ByteSpan)>& take)
{
    pcap_pkthdr* header = nullptr;
    const u_char* bytes = nullptr;
    int result = 0;
    while ((result = pcap_next_ex(m_capture.get(), &header, &bytes)) > 0)
        take({bytes, header->caplen});
    if (result < 0)
        m_handle = -1;
}

void Cable::Write(Bytes frame)
{
    bool wasEmpty = false;
    {
        const std::scoped_lock lock(m_outboxMutex);
        wasEmpty = m_outbox.empty();
        m_outbox.push_back(std::move(frame));
    }
    if (wasEmpty)
        m_outboxChanged.notify_one();
}

void Cable::Send(std::stop_token stop)
{
    const int handle = pcap_fileno(m_capture.get());
    for (std::deque<Bytes> frames; !stop.stop_requested(); frames.clear()) {
        {
            std::unique_lock lock(m_outboxMutex);
            if (!m_outboxChanged.wait(lock, stop, [&] { return !m_outbox.empty(); }))
                return;
            frames.swap(m_outbox);
        }
        // Not pcap_sendpacket, which on failure writes into the error text that Read's thread uses too.
        for (const Bytes& frame : frames)
            send(handle, frame.data(), frame.size(), 0);
    }
}

} // namespace sim
