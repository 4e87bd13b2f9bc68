#include "sim/boards/program/cable.h"

#include "platform/process.h"

#include <linux/if_packet.h>
#include <pcap/pcap.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>

namespace sim {
namespace {

constexpr int kLongestFrame = 1514;

// The cable whose line the calling thread serves, if any.
thread_local const Cable* t_served = nullptr;

} // namespace

Cable::Cable(const std::string& interface) : m_interface(interface), m_capture(nullptr, pcap_close)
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
}

Cable::~Cable()
{
    // Before the capture closes, which the thread reads and sends through.
    Stop();
}

void Cable::Stop()
{
    m_thread.request_stop();
    m_outboxFilled.Raise();
    if (m_thread.joinable())
        m_thread.join();
}

void Cable::Serve(Listener listener)
{
    m_thread = std::jthread([this, listener = std::move(listener)](std::stop_token stop) {
        SetUpThread(m_interface);
        t_served = this;
        Run(stop, listener);
    });
}

void Cable::Write(Bytes frame)
{
    if (m_gone)
        return;
    bool wasEmpty = false;
    {
        const std::scoped_lock lock(m_outboxMutex);
        wasEmpty = m_outbox.empty();
        m_outbox.push_back(std::move(frame));
    }
    // The line's own thread sends what it queued once the boards have answered.
    if (wasEmpty && t_served != this)
        m_outboxFilled.Raise();
}

void Cable::Run(std::stop_token stop, const Listener& listener)
{
    while (!stop.stop_requested()) {
        std::array<pollfd, 2> watched{{{m_gone ? -1 : m_handle, POLLIN, 0}, {m_outboxFilled.Get(), POLLIN, 0}}};
        poll(watched.data(), watched.size(), -1);
        if (watched[1].revents)
            m_outboxFilled.Clear();
        if (watched[0].revents)
            Hear(listener);
        SendQueued();
    }
}

void Cable::Hear(const Listener& listener)
{
    std::vector<Bytes> frames;
    pcap_pkthdr* header = nullptr;
    const u_char* bytes = nullptr;
    int result = 0;
    while ((result = pcap_next_ex(m_capture.get(), &header, &bytes)) > 0)
        frames.emplace_back(bytes, bytes + header->caplen);
    if (result < 0) {
        m_gone = true;
        const std::scoped_lock lock(m_outboxMutex);
        m_outbox.clear();
    }
    if (!frames.empty())
        listener(std::move(frames));
}

void Cable::SendQueued()
{
    std::deque<Bytes> frames;
    {
        const std::scoped_lock lock(m_outboxMutex);
        frames.swap(m_outbox);
    }
    // Not pcap_sendpacket, which on failure writes into the capture's error text.
    const int handle = pcap_fileno(m_capture.get());
    for (const Bytes& frame : frames)
        send(handle, frame.data(), frame.size(), 0);
}

} // namespace sim
