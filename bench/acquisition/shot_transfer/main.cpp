// The transfer of whole shots from simulated boards over real cards, and a bare libpcap loop that sends a full frame
// and waits for its acknowledgement, on a virtual card of the same kind. Runs on the network of the boards:
//
//     shot_transfer PROGRAM SHOTS
//
// prints "ours SECONDS BYTES": the shortest time from a shot's first header to its record in the shot window, and the
// bytes of that record; then "yardstick SECONDS": the loop's time for as many bytes.

#include "core/files/folders.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "model/record/data_element_pool.h"
#include "network/acquisition/acquisition.h"
#include "network/acquisition/delivery/record_sink.h"
#include "network/acquisition/delivery/shot_peripherals.h"
#include "network/acquisition/delivery/window_mailboxes.h"
#include "network/acquisition/shot_port/shot_state.h"
#include "network/slave_driver.h"
#include "platform/drives.h"
#include "platform/mailbox.h"
#include "support/boards/simulated_network.h"
#include "support/harness/mailbox_thread.h"
#include "support/harness/tools.h"

#include <pcap/pcap.h>

#include <chrono>
#include <iostream>

namespace {

using SteadyClock = std::chrono::steady_clock;

class Discarding : public RecordSink {
public:
    bool SaveRecord(RecordHold, int) override { return true; }
};

class NoPeripherals : public ShotPeripherals {
public:
    std::optional<std::string> ReadSerialInput(int, double) override { return std::nullopt; }
    void FlushSerialInput() override {}
    bool HasSerialOutput() const override { return false; }
    void WriteSerialOutput(std::string_view) override {}
    TapePosition CurrentTape() const override { return {}; }
    bool TestRunning() const override { return false; }
    bool CheckSelfTrigger(std::span<const float>, const CParams&, bool, std::function<bool()>) override
    {
        return false;
    }
    void RestartSelfTrigger() override {}
    void TestRecordTaken() override {}
    void CountShot() override {}
    void CountBadShot() override {}
};

class NoProgress : public ProgressSink {
public:
    void AddLine(std::string_view) override {}
    void AddPlainLine(std::string_view) override {}
    void ShowStatus(std::string_view) override {}
    void ShowStatusOnly(std::string_view) override {}
    bool IsCancelled() override { return false; }
    bool WaitWhilePaused() override { return false; }
};

[[noreturn]] void Fail(const std::string& why)
{
    std::cerr << "shot_transfer: " << why << '\n';
    std::exit(1);
}

// The shot window: tells when each record has come, and how big it was.
class ArrivalWindow {
public:
    explicit ArrivalWindow(Mailbox<RecordNotice>& mailbox)
        : m_thread(mailbox, [this](RecordNotice& notice) {
              const std::lock_guard lock(m_mutex);
              m_bytes = std::size_t{4} * notice.record->m_nChannels * notice.record->m_nSamples;
              m_arrivals.push_back(SteadyClock::now());
              m_changed.notify_all();
              return 0;
          })
    {}

    std::optional<SteadyClock::time_point> WaitFor(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, std::chrono::seconds(120), [&] { return m_arrivals.size() >= count; }))
            return std::nullopt;
        return m_arrivals[count - 1];
    }
    std::size_t Bytes()
    {
        const std::lock_guard lock(m_mutex);
        return m_bytes;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<SteadyClock::time_point> m_arrivals;
    std::size_t m_bytes = 0;
    MailboxThread<RecordNotice> m_thread;
};

template <class Condition>
void Await(Condition condition, const char* what)
{
    const auto until = SteadyClock::now() + std::chrono::seconds(120);
    while (!condition()) {
        if (SteadyClock::now() > until)
            Fail(std::string("no ") + what);
        std::this_thread::yield();
    }
}

// Seconds from the first header to the record, the best of the shots; and the record's bytes.
std::pair<double, std::size_t> TimeShots(const std::string& program, int shots)
{
    CInitInfo config;
    if (!config.ReadQuarvelLayoutFromIniFile())
        Fail("no layout in the settings");
    CSlaveDriver driver(config);
    NoProgress progress;
    const CSlaveDriver::ProgressScope reporting(driver, progress);
    if (driver.FindLinesOnAllNetworkCards().value_or(0) == 0 || !driver.CreateStatusAndResponseThreads() ||
        !driver.CheckAllBoards() || !driver.LoadSeismicCode(program) || !driver.SetNetworkParameterCmd())
        Fail("the boards did not come up");

    DataElementPool pool;
    if (!pool.CreateElements(3, config.m_nBaseLen, config.GetTotalChannels()) ||
        !pool.CreatePilotRecords(config.m_nBaseLen))
        Fail("no memory for the pool");
    LiveParams params;
    params.Live().m_nChannels = params.Live().m_EndChanl = config.GetTotalChannels();
    params.Live().m_nAcqLen = params.Live().m_nRecordLen = config.m_nBaseLen;
    params.Publish();
    WindowMailboxes windows;
    ArrivalWindow window(windows.Of(WindowKind::Shot));
    Discarding saver;
    NoPeripherals peripherals;
    Acquisition acquisition({driver, config, params, pool, windows, saver, peripherals});
    if (!acquisition.Start() || !acquisition.Commands().SetAcqs() || !acquisition.Arm(true))
        Fail("the acquisition did not start");

    double best = std::numeric_limits<double>::infinity();
    for (int shot = 1; shot <= shots; ++shot) {
        Await([&] { return acquisition.State().readyForTrigger.load(); }, "trigger enable");
        CommandBoards("trigger");
        Await([&] { return acquisition.State().dataTransfer.load(); }, "header");
        const auto first = SteadyClock::now();
        const auto arrived = window.WaitFor(shot);
        if (!arrived)
            Fail("no record");
        best = std::min(best, std::chrono::duration<double>(*arrived - first).count());
    }
    acquisition.Stop();
    return {best, window.Bytes()};
}

constexpr int kFrameBytes = 1508;
constexpr int kAckBytes = 60;
constexpr std::uint16_t kEtherType = 0x88B5; // for local experiments

pcap_t* OpenCard(const char* name)
{
    char error[PCAP_ERRBUF_SIZE] = {};
    pcap_t* card = pcap_create(name, error);
    if (!card || pcap_set_immediate_mode(card, 1) != 0 || pcap_set_snaplen(card, 2048) != 0 ||
        pcap_set_timeout(card, 1000) != 0 || pcap_activate(card) < 0 || pcap_setdirection(card, PCAP_D_IN) != 0)
        Fail(std::string("cannot open ") + name + ": " + (card ? pcap_geterr(card) : error));
    return card;
}

std::vector<std::uint8_t> Frame(int bytes, std::uint8_t mark)
{
    std::vector<std::uint8_t> frame(bytes, mark);
    std::fill_n(frame.begin(), 12, 0xFF);
    frame[12] = kEtherType >> 8;
    frame[13] = kEtherType & 0xFF;
    return frame;
}

// Waits for a frame of ours; false at the end.
bool Receive(pcap_t* card, std::uint8_t& mark)
{
    for (;;) {
        pcap_pkthdr* header = nullptr;
        const std::uint8_t* data = nullptr;
        const int result = pcap_next_ex(card, &header, &data);
        if (result < 0)
            return false;
        if (result == 1 && header->caplen > 14 && data[12] == (kEtherType >> 8) && data[13] == (kEtherType & 0xFF)) {
            mark = data[14];
            return true;
        }
    }
}

// Sends full frames one after the other, each after the acknowledgement of the last, for the given bytes.
double YardstickSeconds(std::size_t bytes)
{
    if (RunProgram({"/usr/sbin/ip", "link", "add", "yard0", "type", "veth", "peer", "name", "yard1"}).exitCode != 0 ||
        RunProgram({"/usr/sbin/ip", "link", "set", "yard0", "up"}).exitCode != 0 ||
        RunProgram({"/usr/sbin/ip", "link", "set", "yard1", "up"}).exitCode != 0)
        Fail("cannot make the cards of the yardstick");
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // for the carrier
    pcap_t* sender = OpenCard("yard0");
    pcap_t* echo = OpenCard("yard1");
    const auto frames = static_cast<int>((bytes + kFrameBytes - 1) / kFrameBytes);

    std::jthread acknowledging([&] {
        const std::vector<std::uint8_t> ack = Frame(kAckBytes, 1);
        for (std::uint8_t mark = 0; Receive(echo, mark) && mark != 2;)
            pcap_sendpacket(echo, ack.data(), kAckBytes);
    });
    const std::vector<std::uint8_t> frame = Frame(kFrameBytes, 0);
    const auto start = SteadyClock::now();
    for (int sent = 0; sent < frames; ++sent) {
        pcap_sendpacket(sender, frame.data(), kFrameBytes);
        std::uint8_t mark = 0;
        if (!Receive(sender, mark))
            Fail("no acknowledgement");
    }
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    const std::vector<std::uint8_t> last = Frame(kFrameBytes, 2);
    pcap_sendpacket(sender, last.data(), kFrameBytes);
    acknowledging.join();
    pcap_close(sender);
    pcap_close(echo);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    std::filesystem::create_directories(ResolvePath(MakeParamsFilePath(kDiagnosticFolder)));
    const auto [ours, bytes] = TimeShots(argv[1], std::stoi(argv[2]));
    fmt::print("ours {} {}\n", ours, bytes);
    fmt::print("yardstick {}\n", YardstickSeconds(bytes));
    return 0;
}
