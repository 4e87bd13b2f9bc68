// The transfer of whole shots from simulated boards over real cards, and a bare libpcap loop of the same frames over
// as many virtual cards of the same kind. Runs on the network of the boards:
//
//     shot_transfer PROGRAM SHOTS [LOSS]
//
// prints "ours SECONDS BYTES": the shortest time from a shot's first header to its record in the shot window, and the
// bytes of that record; "wire INWARD OUTWARD LINES BUSIEST_INWARD BUSIEST_OUTWARD": the bytes that the shot put on all
// cables together, the boards' frames and the controller's acknowledgements, each frame with its check sum, preamble
// and gap, the lines used, and the same two on the line that carried the most;
// then "yardstick SECONDS": the loop's time for the frames of that shot. The loop sends on every line at once, each
// from a thread of its own, as many frames of the same length as the shot's, with the boards' window of 32 frames,
// and its far end acknowledges each one. With LOSS, the share of frames that a cable loses, the loop loses as many
// and sends them again after the boards' wait on a poor cable.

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

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <fstream>
#include <iostream>
#include <latch>
#include <map>
#include <random>
#include <sstream>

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

// What the controller's cards have carried, from the network's own counters.
struct CardCounters {
    std::uint64_t inBytes = 0, inFrames = 0, outBytes = 0, outFrames = 0;
};

// The controller's ends of the lines, "line1" on, by number.
std::map<int, CardCounters> ReadLineCounters()
{
    // /proc/net/dev is the network namespace's own, where /sys/class/net may still show the host's cards.
    std::ifstream table("/proc/net/dev");
    std::map<int, CardCounters> lines;
    for (std::string row; std::getline(table, row);) {
        std::istringstream fields(row);
        std::string name;
        fields >> name;
        int number = 0;
        if (std::sscanf(name.c_str(), "line%d:", &number) != 1)
            continue;
        CardCounters& card = lines[number];
        std::uint64_t skipped = 0;
        fields >> card.inBytes >> card.inFrames;
        for (int field = 0; field < 6; ++field)
            fields >> skipped;
        fields >> card.outBytes >> card.outFrames;
    }
    return lines;
}

// What a frame costs on a gigabit wire beyond the bytes that a card counts: its check sum, the preamble and the gap.
constexpr std::uint64_t kFrameOverheadOnWire = 4 + 8 + 12;
constexpr std::uint64_t kShortestFrame = 60;

// The frames of one shot on each line, inward, and the controller's answers.
struct ShotFrames {
    std::map<int, CardCounters> lines;

    // On all the lines together, or on the line that carried the most.
    std::uint64_t WireBytes(bool inward) const
    {
        std::uint64_t total = 0;
        for (const auto& [number, card] : lines)
            total += LineWireBytes(card, inward);
        return total;
    }
    std::uint64_t BusiestLineWireBytes(bool inward) const
    {
        std::uint64_t most = 0;
        for (const auto& [number, card] : lines)
            most = std::max(most, LineWireBytes(card, inward));
        return most;
    }

private:
    static std::uint64_t LineWireBytes(const CardCounters& card, bool inward)
    {
        const std::uint64_t frames = inward ? card.inFrames : card.outFrames;
        const std::uint64_t bytes = inward ? card.inBytes : card.outBytes;
        return std::max(bytes, frames * kShortestFrame) + frames * kFrameOverheadOnWire;
    }
};

ShotFrames Difference(const std::map<int, CardCounters>& before, const std::map<int, CardCounters>& after)
{
    ShotFrames shot;
    for (const auto& [number, card] : after) {
        const CardCounters was = before.contains(number) ? before.at(number) : CardCounters{};
        shot.lines[number] = {card.inBytes - was.inBytes, card.inFrames - was.inFrames, card.outBytes - was.outBytes,
                              card.outFrames - was.outFrames};
    }
    return shot;
}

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

struct Timed {
    double seconds = std::numeric_limits<double>::infinity();
    std::size_t recordBytes = 0;
    ShotFrames frames; // of the shot that was timed
};

// Seconds from the first header to the record, the best of the shots; the record's bytes and the frames of that shot.
Timed TimeShots(const std::string& program, int shots)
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

    Timed best;
    for (int shot = 1; shot <= shots; ++shot) {
        Await([&] { return acquisition.State().readyForTrigger.load(); }, "trigger enable");
        const std::map<int, CardCounters> before = ReadLineCounters();
        CommandBoards("trigger");
        Await([&] { return acquisition.State().dataTransfer.load(); }, "header");
        const auto first = SteadyClock::now();
        const auto arrived = window.WaitFor(shot);
        if (!arrived)
            Fail("no record");
        if (const double seconds = std::chrono::duration<double>(*arrived - first).count(); seconds < best.seconds)
            best = {seconds, window.Bytes(), Difference(before, ReadLineCounters())};
    }
    acquisition.Stop();
    return best;
}

constexpr int kAckBytes = 60;
constexpr int kLongestFrame = 1514;
constexpr std::uint16_t kEtherType = 0x88B5; // for local experiments
constexpr std::uint32_t kWindow = 32;        // the boards' own
// The boards' wait for an acknowledgement on a cable that loses frames.
constexpr auto kRound = std::chrono::milliseconds(10);

pcap_t* OpenCard(const std::string& name)
{
    char error[PCAP_ERRBUF_SIZE] = {};
    pcap_t* card = pcap_create(name.c_str(), error);
    if (!card || pcap_set_immediate_mode(card, 1) != 0 || pcap_set_snaplen(card, 2048) != 0 ||
        pcap_activate(card) < 0 || pcap_setdirection(card, PCAP_D_IN) != 0 || pcap_setnonblock(card, 1, error) != 0)
        Fail("cannot open " + name + ": " + (card ? pcap_geterr(card) : error));
    return card;
}

// A frame of ours: after the addresses and the type, whether it is an acknowledgement and the number of the frame.
std::vector<std::uint8_t> Frame(int bytes, bool ack, std::uint32_t number)
{
    std::vector<std::uint8_t> frame(bytes, 0x5A);
    std::fill_n(frame.begin(), 12, 0xFF);
    frame[12] = kEtherType >> 8;
    frame[13] = kEtherType & 0xFF;
    frame[14] = ack ? 1 : 0;
    std::memcpy(frame.data() + 15, &number, sizeof number);
    return frame;
}

// Waits until a frame may have come, at most until `until`.
void WaitForFrame(pcap_t* card, SteadyClock::time_point until)
{
    const auto left = std::max(until - SteadyClock::now(), SteadyClock::duration::zero());
    const timespec timeout{static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>(left).count()),
                           static_cast<long>((left % std::chrono::seconds(1)) / std::chrono::nanoseconds(1))};
    pollfd watched{pcap_get_selectable_fd(card), POLLIN, 0};
    ppoll(&watched, 1, &timeout, nullptr);
}

// Hands the number of each frame of ours that is waiting to `take`.
template <class Take>
void ReadFrames(pcap_t* card, Take take)
{
    pcap_pkthdr* header = nullptr;
    const std::uint8_t* data = nullptr;
    while (pcap_next_ex(card, &header, &data) == 1)
        if (header->caplen >= 19 && data[12] == (kEtherType >> 8) && data[13] == (kEtherType & 0xFF)) {
            std::uint32_t number = 0;
            std::memcpy(&number, data + 15, sizeof number);
            take(data[14] == 1, number);
        }
}

// One line of the loop: the boards' end sends, the controller's end acknowledges.
class LoopLine {
public:
    LoopLine(int number, std::uint64_t frames, int length, double loss)
        : m_name("yard" + std::to_string(number)), m_frames(static_cast<std::uint32_t>(frames)), m_length(length),
          m_loss(loss), m_random(static_cast<std::uint32_t>(number))
    {
        const std::string far = m_name + "c";
        if (RunProgram({"/usr/sbin/ip", "link", "add", m_name, "type", "veth", "peer", "name", far}).exitCode != 0 ||
            RunProgram({"/usr/sbin/ip", "link", "set", m_name, "up"}).exitCode != 0 ||
            RunProgram({"/usr/sbin/ip", "link", "set", far, "up"}).exitCode != 0)
            Fail("cannot make the cards of the yardstick");
        m_boards = OpenCard(m_name);
        m_controller = OpenCard(far);
    }
    ~LoopLine()
    {
        pcap_close(m_boards);
        pcap_close(m_controller);
        RunProgram({"/usr/sbin/ip", "link", "delete", m_name});
    }

    // Sends every frame until the last is acknowledged: a window at a time, and after a round with no word from the
    // far end, one frame at a time from the first that was not acknowledged, until one is.
    void Send()
    {
        std::uint32_t next = 0, acknowledged = 0;
        bool probing = false;
        auto roundStart = SteadyClock::time_point::max();
        while (acknowledged < m_frames) {
            for (const std::uint32_t end = std::min(m_frames, acknowledged + (probing ? 1 : kWindow)); next < end;
                 ++next) {
                if (!Lost())
                    Transmit(m_boards, Frame(m_length, false, next + 1));
                roundStart = std::min(roundStart, SteadyClock::now());
            }
            // Every pass sends, so a round has begun.
            WaitForFrame(m_boards, roundStart + kRound);
            ReadFrames(m_boards, [&](bool ack, std::uint32_t number) {
                if (ack && number > acknowledged) {
                    acknowledged = number;
                    probing = false;
                    roundStart = next > acknowledged ? SteadyClock::now() : SteadyClock::time_point::max();
                }
            });
            if (roundStart != SteadyClock::time_point::max() && SteadyClock::now() >= roundStart + kRound) {
                ++timeOuts;
                next = acknowledged;
                probing = true;
                roundStart = SteadyClock::time_point::max();
            }
        }
    }

    std::atomic<int> timeOuts = 0;

    // Takes frames in order only, as the controller does, and acknowledges each with the last that it took in order.
    void Acknowledge(const std::atomic<bool>& done)
    {
        std::uint32_t taken = 0;
        while (!done) {
            WaitForFrame(m_controller, SteadyClock::now() + std::chrono::milliseconds(20));
            ReadFrames(m_controller, [&](bool ack, std::uint32_t number) {
                if (ack)
                    return;
                if (number == taken + 1)
                    taken = number;
                if (!Lost())
                    Transmit(m_controller, Frame(kAckBytes, true, taken));
            });
        }
    }

private:
    bool Lost() { return m_loss > 0 && std::bernoulli_distribution(m_loss)(m_random); }
    static void Transmit(pcap_t* card, const std::vector<std::uint8_t>& frame)
    {
        pcap_inject(card, frame.data(), frame.size());
    }

    std::string m_name;
    std::uint32_t m_frames;
    int m_length;
    double m_loss;
    std::minstd_rand m_random;
    pcap_t* m_boards = nullptr;
    pcap_t* m_controller = nullptr;
};

// The loop over as many lines as the shot came on, each with as many frames, of their mean length, as the shot's.
std::pair<double, int> YardstickSeconds(const ShotFrames& shot, double loss)
{
    std::deque<LoopLine> lines;
    for (const auto& [number, card] : shot.lines)
        if (card.inFrames > 0)
            lines.emplace_back(number, card.inFrames,
                               static_cast<int>(std::clamp<std::uint64_t>(card.inBytes / card.inFrames, kShortestFrame,
                                                                          kLongestFrame)),
                               loss);
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // for the carrier

    std::atomic<bool> done = false;
    std::latch ready(static_cast<std::ptrdiff_t>(lines.size()) + 1);
    std::vector<std::jthread> threads;
    for (LoopLine& line : lines) {
        threads.emplace_back([&] { line.Acknowledge(done); });
        threads.emplace_back([&] {
            ready.arrive_and_wait();
            line.Send();
        });
    }
    ready.arrive_and_wait();
    const auto start = SteadyClock::now();
    for (std::size_t sender = 1; sender < threads.size(); sender += 2)
        threads[sender].join();
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    done = true;
    threads.clear();
    int timeOuts = 0;
    for (const LoopLine& line : lines)
        timeOuts += line.timeOuts;
    return {seconds, timeOuts};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4)
        return 2;
    const double loss = argc == 4 ? std::stod(argv[3]) : 0.0;
    std::filesystem::create_directories(ResolvePath(MakeParamsFilePath(kDiagnosticFolder)));
    const Timed ours = TimeShots(argv[1], std::stoi(argv[2]));
    fmt::print("ours {} {}\n", ours.seconds, ours.recordBytes);
    fmt::print("wire {} {} {} {} {}\n", ours.frames.WireBytes(true), ours.frames.WireBytes(false),
               std::ranges::count_if(ours.frames.lines, [](const auto& line) { return line.second.inFrames > 0; }),
               ours.frames.BusiestLineWireBytes(true), ours.frames.BusiestLineWireBytes(false));
    const auto [loop, timeOuts] = YardstickSeconds(ours.frames, loss);
    fmt::print("yardstick {} {}\n", loop, timeOuts);
    return 0;
}
