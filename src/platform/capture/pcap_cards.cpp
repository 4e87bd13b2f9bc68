#include "platform/capture/network_cards.h"

#include "platform/descriptor.h"

#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <pcap/pcap.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <system_error>

namespace {

using PcapHandle = std::unique_ptr<pcap_t, decltype(&pcap_close)>;

// Room for a burst from every board of a long line while the reader is not scheduled.
constexpr int kKernelBufferBytes = 4 << 20;
// While a card is down its descriptor is silent, so its return or removal has to be looked for.
constexpr Clock::duration kDownCardCheck = 250ms;

CaptureError SystemError()
{
    return {CaptureError::Kind::Other, std::generic_category().message(errno)};
}

class PcapCapture final : public Capture {
public:
    explicit PcapCapture(PcapHandle handle) : m_handle(std::move(handle)) {}

    std::optional<CaptureError> SetFilter(const std::string& expression) override
    {
        bpf_program program{};
        if (pcap_compile(m_handle.get(), &program, expression.c_str(), 0, PCAP_NETMASK_UNKNOWN) != 0)
            return LastError(CaptureError::Kind::FilterSyntax);
        const int result = pcap_setfilter(m_handle.get(), &program);
        pcap_freecode(&program);
        return result == 0 ? std::nullopt : LastError();
    }

    std::optional<CaptureError> Send(std::span<const std::uint8_t> frame) override
    {
        // The handle's error text belongs to the reading thread, but the library writes a failed send's text there too.
        const std::scoped_lock lock(m_errorText);
        if (pcap_sendpacket(m_handle.get(), frame.data(), static_cast<int>(frame.size())) != 0)
            return SystemError();
        return std::nullopt;
    }

    std::optional<CaptureError> Read(const FrameHandler& handler) override
    {
        // The library's own wait never returns on an idle card, so the waiting is done here.
        const auto timeout = pcap_get_required_select_timeout(m_handle.get()) ? kDownCardCheck : kForever;
        if (WaitUntilReadable(pcap_get_selectable_fd(m_handle.get()), m_wakeUp, timeout) == WaitResult::Woken) {
            m_wakeUp.Clear();
            return std::nullopt;
        }

        const auto deliver = [](u_char* user, const pcap_pkthdr* header, const u_char* bytes) {
            (**reinterpret_cast<const FrameHandler**>(user))({bytes, header->caplen});
        };
        const FrameHandler* user = &handler;
        if (pcap_dispatch(m_handle.get(), kFramesPerRead, deliver, reinterpret_cast<u_char*>(&user)) < 0) {
            const std::scoped_lock lock(m_errorText);
            return LastError();
        }
        return std::nullopt;
    }

    void Wake() override { m_wakeUp.Raise(); }

private:
    static constexpr int kFramesPerRead = 256;

    std::optional<CaptureError> LastError(CaptureError::Kind kind = CaptureError::Kind::Other) const
    {
        return CaptureError{kind, pcap_geterr(m_handle.get())};
    }

    PcapHandle m_handle;
    std::mutex m_errorText; // the handle's error buffer, which a failing send writes while the reader may read it
    WakeUp m_wakeUp;
};

// Asks the kernel, not /sys, which shows the wrong cards inside a network namespace.
std::optional<ifreq> AskCard(const std::string& name, unsigned long request, void* data = nullptr)
{
    ifreq question{};
    if (name.size() >= sizeof question.ifr_name)
        return std::nullopt;
    name.copy(question.ifr_name, name.size());
    question.ifr_data = static_cast<char*>(data);

    const Descriptor kernel(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    const bool answered = kernel && ioctl(kernel.Get(), request, &question) == 0;
    return answered ? std::optional(question) : std::nullopt;
}

std::optional<MacAddress> EthernetAddress(const std::string& name)
{
    const auto answer = AskCard(name, SIOCGIFHWADDR);
    if (!answer || answer->ifr_hwaddr.sa_family != ARPHRD_ETHER)
        return std::nullopt;
    MacAddress address;
    std::copy_n(answer->ifr_hwaddr.sa_data, address.size(), address.begin());
    return address;
}

class PcapCards final : public NetworkCards {
public:
    std::optional<std::vector<std::string>> List(CaptureError& error) override
    {
        char text[PCAP_ERRBUF_SIZE] = "";
        pcap_if_t* devices = nullptr;
        if (pcap_findalldevs(&devices, text) != 0) {
            error.text = text;
            return std::nullopt;
        }
        std::vector<std::string> names;
        for (const pcap_if_t* device = devices; device; device = device->next) {
            if (EthernetAddress(device->name))
                names.emplace_back(device->name);
        }
        pcap_freealldevs(devices);
        return names;
    }

    CardState Query(const std::string& name) override
    {
        CardState state;
        state.address = EthernetAddress(name);
        if (state.address)
            state.medium = CardMedium::Ieee8023;
        if (const auto answer = AskCard(name, SIOCGIFFLAGS))
            state.connected = (answer->ifr_flags & IFF_RUNNING) != 0;

        ethtool_drvinfo driver{};
        driver.cmd = ETHTOOL_GDRVINFO;
        if (AskCard(name, SIOCETHTOOL, &driver))
            state.description = name + " (" + driver.driver + ")";

        ethtool_cmd link{};
        link.cmd = ETHTOOL_GSET;
        if (AskCard(name, SIOCETHTOOL, &link)) {
            if (const auto megabits = static_cast<int>(ethtool_cmd_speed(&link)); megabits > 0)
                state.kbitPerSecond = megabits * 1000;
        }
        return state;
    }

    std::unique_ptr<Capture> Open(const std::string& name, const CaptureOptions& options, CaptureError& error) override
    {
        char text[PCAP_ERRBUF_SIZE] = "";
        PcapHandle handle(pcap_create(name.c_str(), text), &pcap_close);
        if (!handle) {
            error.text = text;
            return nullptr;
        }
        pcap_set_snaplen(handle.get(), options.snapshotLength);
        pcap_set_promisc(handle.get(), options.promiscuous);
        pcap_set_immediate_mode(handle.get(), options.immediate);
        pcap_set_timeout(handle.get(), static_cast<int>(options.batchTime.count()));
        pcap_set_buffer_size(handle.get(), kKernelBufferBytes);

        if (const int status = pcap_activate(handle.get()); status < 0) {
            const bool denied = status == PCAP_ERROR_PERM_DENIED || status == PCAP_ERROR_PROMISC_PERM_DENIED;
            error = {denied ? CaptureError::Kind::NoPermission : CaptureError::Kind::Other,
                     std::string(pcap_statustostr(status)) + " " + pcap_geterr(handle.get())};
            return nullptr;
        }
        if (pcap_datalink(handle.get()) != DLT_EN10MB) {
            error.kind = CaptureError::Kind::NotEthernet;
            return nullptr;
        }
        if (options.incomingOnly)
            pcap_setdirection(handle.get(), PCAP_D_IN);
        if (pcap_setnonblock(handle.get(), 1, text) != 0) {
            error.text = text;
            return nullptr;
        }
        return std::make_unique<PcapCapture>(std::move(handle));
    }
};

} // namespace

NetworkCards& SystemNetworkCards()
{
    static PcapCards cards;
    return cards;
}
