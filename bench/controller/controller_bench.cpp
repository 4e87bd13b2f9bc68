// The real controller on simulated boards, measured from outside, at 24, 240 and 1056 channels of 16,384 samples:
//
//     shot to disk   from the boards' last packet to the record's file on disk, against a plain save of the file's
//                    bytes as the controller saves: a new file, written behind every 4 MB, flushed, renamed, its
//                    folder flushed; the two in turns, after each shot
//     whole shot     at 1056 channels from the trigger to the file on disk, against one 1 Gb/s wire for the shot's
//                    frames and the plain save of its bytes
//     in a row       shots at 1056 channels, each triggered once the boards are ready while the save before may still
//                    run, against the wire and the plain save overlapped
//     start-up       from starting the program on a survey that it reopens to "Seismic System Running And Ready",
//                    against the waits that the start-up sequence holds on that road
//     idle CPU       armed and waiting at 24 channels, noise blocks flowing, as a share of one core, the program's
//                    and the X server's together; also with every display window and the geometry tool bar shown
//     peak memory    the program's peak resident memory after shots at 1056 channels, against the pool, the boards'
//                    blocks and the noise ring together
//     every window   at 1056 channels, shot to disk with every display window and the geometry tool bar shown and
//                    the aux window made, against the same with the shot window alone shown (a survey makes its
//                    other windows whether they are shown or not; the display benchmark measures their memory
//                    against none)

#include "bench/support/wire_counters.h"
#include "bench/support/yardstick.h"
#include "processing/for_each_trace.h"
#include "support/controller/controller_session.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <stdio.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr int kSamples = 16384;
constexpr int kChannelsOfBoard = 8;
// 16,384 samples of 0.25 ms.
constexpr const char* kRecordLength = "4.096";
constexpr int kDataElements = 10; // the configuration's default pool
constexpr double kMegabyte = 1 << 20;

using Seconds = std::chrono::duration<double>;

std::string BoardsFor(int channels)
{
    switch (channels) {
    case 24: return "--boards 3";
    case 240: return "--lines 2 --boards 15";
    default: return "--largest";
    }
}

int LinesFor(int channels)
{
    switch (channels) {
    case 24: return 1;
    case 240: return 2;
    default: return 17;
    }
}

// The controller with a survey of its own, recording 16,384 samples a channel. Each session has a home of its own, so
// that the next one does not reopen the survey that this one made.
class Session {
public:
    explicit Session(int channels)
        : m_channels(channels), m_network(BoardsFor(channels) + " --instant --signal encoded --small-memory"),
          m_controller(m_desktop, m_network)
    {}

    KeptProcess& Start(int starts)
    {
        KeptProcess& running = m_controller.Start();
        if (m_channels > 1000) {
            // Seventeen lines are as many as there may be, which the operator is told.
            ActivateExactly(m_desktop, "QV", 120s);
            m_desktop.Keys("space");
        }
        if (starts == 1)
            m_controller.CreateSurvey(180s);
        else
            m_controller.WaitUntilReady(starts, 180s);
        return running;
    }

    void SetLongRecords()
    {
        m_desktop.Keys("alt+4 1");
        m_desktop.Activate("Acquisition Timing Parameters");
        m_desktop.Keys("Tab ctrl+a");
        m_desktop.Type(kRecordLength);
        m_desktop.Keys("Return");
        m_desktop.WaitUntilClosed("Acquisition Timing Parameters");
        m_desktop.Screenshot("bench_long_records");
        m_desktop.Activate("QV_Survey.0000.log");
        // The controller arms the lines in groups, one after the other; a trigger before the last group is armed
        // finds the boards of those lines deaf to it.
        const auto allArmed = [&] {
            for (int line = 1; line <= LinesFor(m_channels); ++line)
                if (m_network.Command("get " + std::to_string(line) + " 1 armed") != "1")
                    return false;
            return true;
        };
        if (!Eventually(allArmed, 30s))
            throw std::runtime_error("the boards were not armed again after the new record length");
    }

    Controller& Program() { return m_controller; }
    SimulatedNetwork& Network() { return m_network; }
    const Desktop& Screen() const { return m_desktop; }

private:
    TemporaryHome m_home;
    int m_channels;
    SimulatedNetwork m_network;
    Desktop m_desktop;
    Controller m_controller;
};

// Tells when a record's file is on the disk in the data folder: given its name, and the folder flushed after it. The
// save flushes the folder through a descriptor of its own, whose closing is the first that the folder sees after the
// rename.
class FolderWatch {
public:
    explicit FolderWatch(const std::filesystem::path& folder) : m_descriptor(inotify_init1(IN_CLOEXEC))
    {
        std::filesystem::create_directories(folder);
        inotify_add_watch(m_descriptor, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE);
    }
    ~FolderWatch() { close(m_descriptor); }

    // The moment that a file of that name was on the disk, or nothing within the limit.
    std::optional<std::chrono::steady_clock::time_point> WaitFor(const std::string& name, std::chrono::seconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        alignas(inotify_event) char buffer[4096];
        bool named = false;
        while (std::chrono::steady_clock::now() < end) {
            pollfd wait{m_descriptor, POLLIN, 0};
            if (poll(&wait, 1, 100) <= 0)
                continue;
            const auto now = std::chrono::steady_clock::now();
            const ssize_t length = read(m_descriptor, buffer, sizeof buffer);
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && name == event->name && (event->mask & (IN_MOVED_TO | IN_CLOSE_WRITE)) != 0)
                    named = true;
                else if (named && event->len == 0 && (event->mask & IN_CLOSE_NOWRITE) != 0)
                    return now; // the folder itself, closed after its flush
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return std::nullopt;
    }

private:
    int m_descriptor;
};

// From the simulator's trigger to the end of its sending, then to the file on the disk: the seconds between the two.
std::optional<double> ShotToDisk(Session& session, FolderWatch& watch, int fileNumber)
{
    SimulatedNetwork& boards = session.Network();
    boards.Command("trigger");
    std::optional<std::chrono::steady_clock::time_point> lastPacket;
    std::string phase;
    const auto limit = std::chrono::steady_clock::now() + 120s;
    // The boards record at once; then they send, and hold the record until the controller lets it go.
    do
        phase = boards.Command("phase");
    while (phase != "sending" && phase != "holding" && std::chrono::steady_clock::now() < limit);
    while (phase == "sending" && std::chrono::steady_clock::now() < limit)
        phase = boards.Command("phase");
    if (std::chrono::steady_clock::now() >= limit)
        return std::nullopt;
    // The boards' own moment, which the polling above sees late on a busy machine.
    lastPacket = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(std::stoll(boards.Command("sent-at"))));
    const auto onDisk = watch.WaitFor(std::to_string(fileNumber) + ".dat", 120s);
    if (!onDisk)
        return std::nullopt;
    return Seconds(*onDisk - *lastPacket).count();
}

// The record is put together on as many cores as its size takes, and saved on one thread; the yardstick writes on one.
std::string Threads(int channels)
{
    return OursOnAllCores(TraceThreads(channels, kSamples)) + " for the record, the yardstick's save on one thread";
}

// What the controller's save does with a record's bytes, and nothing else, as the best plain writer writes it: a new
// file under a name that no reader looks for, written in pieces of 4 MB, each started to the disk as it is written
// while the next is written (the save's own write-behind), flushed, closed, given its name only while that is free,
// and its folder flushed.
void SaveNewFile(const std::filesystem::path& path, const std::vector<char>& bytes)
{
    constexpr std::size_t kPiece = 4 << 20;
    const std::filesystem::path partial = path.string() + ".partial";
    const int file = open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    Require(file >= 0, "the yardstick's new file");
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = std::min(at + kPiece, bytes.size());
        while (at < end) {
            const ssize_t written = write(file, bytes.data() + at, end - at);
            Require(written > 0, "the yardstick's write");
            at += static_cast<std::size_t>(written);
        }
        Require(sync_file_range(file, 0, 0, SYNC_FILE_RANGE_WRITE) == 0, "the yardstick's write-behind");
    }
    Require(fdatasync(file) == 0, "the yardstick's flush");
    Require(close(file) == 0, "the yardstick's close");
    Require(renameat2(AT_FDCWD, partial.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0,
            "the yardstick's rename");
    const int folder = open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Require(folder >= 0 && fsync(folder) == 0, "the yardstick's folder flush");
    close(folder);
}

// The record's own bytes.
std::vector<char> FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    Require(in.good() || in.eof(), "the record's bytes");
    return bytes;
}

long StatusKb(int process, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field + ":"))
            return std::stol(line.substr(field.size() + 1));
    return -1;
}

// User and system time of a process.
double CpuSeconds(int process)
{
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int index = 3; index < 14; ++index)
        fields >> field;
    long user = 0, system = 0;
    fields >> user >> system;
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Every display window and the geometry tool bar shown, or the shot window alone, for the program's next start.
void ShowWindows(bool every)
{
    // The first gather window is always in use.
    for (const char* window :
         {"ShowNoiseWnd", "ShowNoiseMonitorWnd", "ShowSpectraWnd", "ShowTriggerWnd", "ShowPilotWnd", "ShowGatherWnd1",
          "ShowGatherWnd2", "ShowGatherWnd3", "ShowGeometryToolBar"})
        StoreSetting("", window, every ? 1 : 0);
    StoreSetting("", "ShowShotWnd", 1);
    StoreSetting("", "AuxEnable", every ? 1 : 0);
}

// The best time from the boards' last packet to the file, of the shots after the first, at 1056 channels with the
// display windows shown or hidden.
std::optional<double> ShotToDiskWithWindows(bool every)
{
    Session session(1056);
    session.Program().Close(session.Start(1));
    ShowWindows(every);
    KeptProcess& running = session.Start(2);
    session.SetLongRecords();
    FolderWatch watch(TestHome() / "C/1000");
    double best = 1e9;
    for (int file = 1; file <= 4; ++file) {
        const auto seconds = ShotToDisk(session, watch, file);
        if (!seconds)
            return std::nullopt;
        if (file > 1)
            best = std::min(best, *seconds);
    }
    session.Program().Close(running);
    return best;
}

} // namespace

COMPARISON(ShotToDiskEveryWindow)
{
    const auto alone = ShotToDiskWithWindows(false);
    const auto every = alone ? ShotToDiskWithWindows(true) : std::nullopt;
    if (!every) {
        state.SkipWithError("a record did not reach the disk");
        return;
    }
    std::printf("shot to disk at 1056 channels: %.1f ms with every window shown, %.1f ms with the shot window alone\n",
                *every * 1e3, *alone * 1e3);
    ReportRatio(state, "the shot window alone", *every, *alone);
}

COMPARISON_OF(ShotToDisk, ->Arg(24)->Arg(240)->Arg(1056))
{
    const int channels = static_cast<int>(state.range(0));
    Session session(channels);
    KeptProcess& running = session.Start(1);
    session.SetLongRecords();
    FolderWatch watch(TestHome() / "C/1000");

    // The first record after new parameters is not timed; its bytes are the yardstick's. Then the shots and the
    // yardstick's saves take turns, and turns at going first, each save a file of its own beside the records, so that
    // both meet the disk in the same state; each side keeps its best.
    constexpr int kShots = 8;
    if (!ShotToDisk(session, watch, 1)) {
        state.SkipWithError("the record did not reach the disk");
        return;
    }
    const std::vector<char> bytes = FileBytes(RecordFile(1));
    double best = 1e9, write = 1e9;
    for (int file = 2; file <= kShots; ++file) {
        const auto plain = [&] {
            write = std::min(
                write,
                BestSeconds([&] { SaveNewFile(TestHome() / fmt::format("C/1000/plain{}.dat", file), bytes); }, 1));
        };
        if (file % 2 == 0)
            plain();
        const auto seconds = ShotToDisk(session, watch, file);
        if (!seconds) {
            state.SkipWithError("the record did not reach the disk");
            return;
        }
        best = std::min(best, *seconds);
        if (file % 2 != 0)
            plain();
    }
    std::printf("shot to disk at %d channels: %zu bytes, %.1f ms from the last packet; a new file of the same bytes "
                "written with write-behind every 4 MB, flushed, renamed and its folder flushed %.1f ms, in turns\n",
                channels, bytes.size(), best * 1e3, write * 1e3);
    ReportRatio(state, "a new file of the same bytes, flushed, renamed, its folder flushed; " + Threads(channels), best,
                write);
    session.Program().Close(running);
}

namespace {

// What the controller's cards have carried so far, read inside the simulated network.
std::map<int, CardCounters> CardsOf(const SimulatedNetwork& network)
{
    return LineCounters(RunProgram(network.Inside({"/bin/cat", "/proc/net/dev"})).output);
}

constexpr double kWireBytesPerSecond = 125e6;

// The seconds that the boards' frames between two readings take on gigabit wires, each frame with its check sum,
// preamble and gap: on one wire for all the lines, and on the wire of the line that carried the most, which is the
// floor where each line has a card of its own.
struct WireSeconds {
    double oneWire = 0, busiestLine = 0;
};

WireSeconds InwardWireSeconds(const std::map<int, CardCounters>& before, const std::map<int, CardCounters>& after)
{
    WireSeconds seconds;
    for (const auto& [line, card] : after) {
        const double bytes = static_cast<double>(
            WireBytes(card.received - (before.contains(line) ? before.at(line).received : FrameCount{})));
        seconds.oneWire += bytes / kWireBytesPerSecond;
        seconds.busiestLine = std::max(seconds.busiestLine, bytes / kWireBytesPerSecond);
    }
    return seconds;
}

// Waits until the boards are armed again after a shot, and wait for a trigger.
bool ArmedAgain(Session& session)
{
    return Eventually([&] { return session.Network().Command("phase") == "ready"; }, 60s);
}

// Runs `measure`, which names its failure when it gives no figures, once for all the comparisons that judge its
// figures: each of them skips with that failure when there are none.
template <class Figures, class Measure>
const Figures* MeasuredOnce(benchmark::State& state, Measure measure)
{
    struct Outcome {
        std::optional<Figures> figures;
        std::string failure;
    };
    static std::optional<Outcome> outcome;
    if (!outcome) {
        outcome.emplace();
        outcome->figures = measure(outcome->failure);
    }
    if (!outcome->figures)
        state.SkipWithError(outcome->failure.c_str());
    return outcome->figures ? &*outcome->figures : nullptr;
}

// The whole shot at 1056 channels, from the trigger to its file on the disk, against the road's own least: the boards
// record at once, so the yardstick is the wire for the frames that the shot put on the cables, then a new file of the
// record's bytes, flushed, renamed and its folder flushed, timed in turns with the shots. The wire is one 1 Gb/s wire
// for every line's frames, and that of the busiest line, each line having a card of its own.
struct WholeShot {
    double seconds = 1e9, save = 1e9;
    WireSeconds wire;
};

const WholeShot* MeasureWholeShot(benchmark::State& state)
{
    return MeasuredOnce<WholeShot>(state, [](std::string& failure) -> std::optional<WholeShot> {
        constexpr int kChannels = 1056;
        Session session(kChannels);
        KeptProcess& running = session.Start(1);
        session.SetLongRecords();
        FolderWatch watch(TestHome() / "C/1000");
        constexpr int kShots = 4;
        WholeShot best;
        for (int file = 1; file <= kShots; ++file) {
            if (!ArmedAgain(session)) {
                failure = "the boards were not armed again";
                return std::nullopt;
            }
            const std::map<int, CardCounters> cardsBefore = CardsOf(session.Network());
            const auto trigger = std::chrono::steady_clock::now();
            session.Network().Command("trigger");
            const auto onDisk = watch.WaitFor(std::to_string(file) + ".dat", 120s);
            if (!onDisk) {
                failure = "the record did not reach the disk";
                return std::nullopt;
            }
            const double seconds = Seconds(*onDisk - trigger).count();
            const WireSeconds shotWire = InwardWireSeconds(cardsBefore, CardsOf(session.Network()));
            // The first record after new parameters is not timed.
            if (file > 1 && seconds < best.seconds) {
                best.seconds = seconds;
                best.wire = shotWire;
            }
            const std::vector<char> bytes = FileBytes(RecordFile(file));
            const auto begin = std::chrono::steady_clock::now();
            SaveNewFile(TestHome() / fmt::format("C/1000/plain{}.dat", file), bytes);
            if (file > 1)
                best.save = std::min(best.save, Seconds(std::chrono::steady_clock::now() - begin).count());
        }
        std::printf("whole shot at %d channels: %.1f ms from the trigger to the file; one 1 Gb/s wire %.1f ms, the "
                    "busiest line's %.1f ms, a new file of the same bytes %.1f ms\n",
                    kChannels, best.seconds * 1e3, best.wire.oneWire * 1e3, best.wire.busiestLine * 1e3,
                    best.save * 1e3);
        session.Program().Close(running);
        return best;
    });
}

} // namespace

COMPARISON(WholeShotToDisk)
{
    if (const WholeShot* shot = MeasureWholeShot(state))
        ReportRatio(state,
                    "one 1 Gb/s wire for the frames of every line, then a new file of the same bytes, flushed, "
                    "renamed, its folder flushed; " +
                        Threads(1056),
                    shot->seconds, shot->wire.oneWire + shot->save);
}

COMPARISON(WholeShotToDiskAgainstBusiestLine)
{
    if (const WholeShot* shot = MeasureWholeShot(state))
        ReportRatio(state,
                    "the 1 Gb/s wire of the busiest line, each line on a card of its own, then a new file of the "
                    "same bytes, flushed, renamed, its folder flushed; " +
                        Threads(1056),
                    shot->seconds, shot->wire.busiestLine + shot->save);
}

namespace {

// Shots in a row at 1056 channels, each triggered as soon as the boards are armed again, while the save of the one
// before may still be going: from the first trigger to the last file on the disk. The yardstick overlaps the wire and
// the disk as a pipeline of the same shots does: each shot takes the longer of the two, and the last its save as well.
struct ShotsInARowFigures {
    int shots = 0;
    double seconds = 0, save = 0;
    WireSeconds wire;

    double Pipeline(double wireSeconds) const
    {
        return shots * std::max(wireSeconds, save) + std::min(wireSeconds, save);
    }
};

const ShotsInARowFigures* MeasureShotsInARow(benchmark::State& state)
{
    return MeasuredOnce<ShotsInARowFigures>(state, [](std::string& failure) -> std::optional<ShotsInARowFigures> {
        constexpr int kChannels = 1056;
        constexpr int kShots = 5;
        Session session(kChannels);
        KeptProcess& running = session.Start(1);
        session.SetLongRecords();
        FolderWatch watch(TestHome() / "C/1000");
        // One shot after the new parameters, untimed, gives the record's bytes and its frames on the wire.
        if (!ArmedAgain(session)) {
            failure = "the boards were not armed again";
            return std::nullopt;
        }
        const std::map<int, CardCounters> cardsBefore = CardsOf(session.Network());
        session.Network().Command("trigger");
        if (!watch.WaitFor("1.dat", 120s)) {
            failure = "the record did not reach the disk";
            return std::nullopt;
        }
        ShotsInARowFigures figures;
        figures.shots = kShots;
        figures.wire = InwardWireSeconds(cardsBefore, CardsOf(session.Network()));
        const std::vector<char> bytes = FileBytes(RecordFile(1));

        const auto first = std::chrono::steady_clock::now();
        for (int shot = 1; shot <= kShots; ++shot) {
            if (!ArmedAgain(session)) {
                failure = "the boards were not armed again";
                return std::nullopt;
            }
            // The boards are armed until they have taken the trigger: the next one waits for this shot's last
            // packet.
            const std::string sentBefore = session.Network().Command("sent-at");
            session.Network().Command("trigger");
            if (!Eventually([&] { return session.Network().Command("sent-at") != sentBefore; }, 60s)) {
                failure = "the boards did not send the shot";
                return std::nullopt;
            }
        }
        const auto last = watch.WaitFor(std::to_string(kShots + 1) + ".dat", 120s);
        if (!last) {
            failure = "the last record did not reach the disk";
            return std::nullopt;
        }
        figures.seconds = Seconds(*last - first).count();
        figures.save = BestSeconds(
            [&, saves = 0]() mutable { SaveNewFile(TestHome() / fmt::format("C/1000/plain{}.dat", ++saves), bytes); },
            3);
        std::printf("%d shots in a row at %d channels: %.1f ms a shot; one 1 Gb/s wire %.1f ms, the busiest "
                    "line's %.1f ms, a new file of the same bytes %.1f ms\n",
                    kShots, kChannels, figures.seconds / kShots * 1e3, figures.wire.oneWire * 1e3,
                    figures.wire.busiestLine * 1e3, figures.save * 1e3);
        session.Program().Close(running);
        return figures;
    });
}

} // namespace

COMPARISON(ShotsInARow)
{
    if (const ShotsInARowFigures* figures = MeasureShotsInARow(state))
        ReportRatio(state,
                    "each shot the longer of one 1 Gb/s wire for the frames of every line and a new file of its "
                    "bytes, the last its save as well; " +
                        Threads(1056),
                    figures->seconds, figures->Pipeline(figures->wire.oneWire));
}

COMPARISON(ShotsInARowAgainstBusiestLine)
{
    if (const ShotsInARowFigures* figures = MeasureShotsInARow(state))
        ReportRatio(state,
                    "each shot the longer of the 1 Gb/s wire of the busiest line, each line on a card of its own, and "
                    "a new file of its bytes, the last its save as well; " +
                        Threads(1056),
                    figures->seconds, figures->Pipeline(figures->wire.busiestLine));
}

COMPARISON(StartUp)
{
    Session session(24);
    session.Program().Close(session.Start(1));
    // The reopening start asks nothing of the operator.
    const auto begin = std::chrono::steady_clock::now();
    KeptProcess& running = session.Start(2);
    const double seconds = Seconds(std::chrono::steady_clock::now() - begin).count();
    // The waits on this road, at 24 channels of 0.25 ms: the board check waits up to 600 ms for the second link of a
    // line's last board, which has none; the boards are given 1500 ms to take the acquisition parameters; and the
    // sequence pauses 3000 ms before arming.
    constexpr double kStatedWaits = 0.6 + 1.5 + 3.0;
    std::printf("start-up at 24 channels: %.2f s to ready; stated waits %.1f s\n", seconds, kStatedWaits);
    ReportRatio(state, "the stated waits", seconds, kStatedWaits);
    session.Program().Close(running);
}

// The shares of one core that the armed, idle program and the X server drawing for it take over 20 s, after 5 s to
// settle. What the program shows costs the laptop the X server's work as well as its own.
struct IdleShares {
    double program = 0;
    double server = 0;
};

IdleShares MeasureIdle(KeptProcess& running, const Desktop& screen)
{
    std::this_thread::sleep_for(5s);
    const double program = CpuSeconds(running.Id());
    const double server = CpuSeconds(screen.ServerId());
    const auto begin = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(20s);
    const double seconds = Seconds(std::chrono::steady_clock::now() - begin).count();
    return {(CpuSeconds(running.Id()) - program) / seconds, (CpuSeconds(screen.ServerId()) - server) / seconds};
}

void ReportIdle(benchmark::State& state, Session& session, KeptProcess& running, const char* shown)
{
    const IdleShares shares = MeasureIdle(running, session.Screen());
    std::printf("armed and idle at 24 channels%s: %.2f %% of one core, QV %.2f %% and the X server %.2f %% "
                "(armed: %s)\n",
                shown, (shares.program + shares.server) * 100, shares.program * 100, shares.server * 100,
                session.Network().Command("get 1 1 armed").c_str());
    ReportRatio(state, "one core, QV and the X server", shares.program + shares.server, 1.0, Quantity::ShareOfCore);
}

COMPARISON(ArmedIdleCpu)
{
    Session session(24);
    KeptProcess& running = session.Start(1);
    ReportIdle(state, session, running, "");
    session.Program().Close(running);
}

COMPARISON(ArmedIdleCpuEveryWindow)
{
    Session session(24);
    session.Program().Close(session.Start(1));
    ShowWindows(true);
    KeptProcess& running = session.Start(2);
    ReportIdle(state, session, running, " with every window and the tool bar shown");
    session.Program().Close(running);
}

COMPARISON(PeakMemory)
{
    constexpr int kChannels = 1056;
    Session session(kChannels);
    KeptProcess& running = session.Start(1);
    session.SetLongRecords();
    FolderWatch watch(TestHome() / "C/1000");
    for (int file = 1; file <= 2; ++file)
        if (!ShotToDisk(session, watch, file)) {
            state.SkipWithError("the record did not reach the disk");
            return;
        }
    const double peak = static_cast<double>(StatusKb(running.Id(), "VmHWM")) * 1024 / kMegabyte;
    const double record = double{kSamples} * kChannels * 4 / kMegabyte;
    const double pool = kDataElements * record;
    const double ring = double{kChannels} * 40 * 800 * 4 / kMegabyte;
    std::printf("peak memory at %d channels: %.0f MB; pool %.0f MB, boards' blocks %.0f MB, noise ring %.0f MB\n",
                kChannels, peak, pool, record, ring);
    ReportRatio(state, "pool + blocks + ring", peak, pool + record + ring, Quantity::Megabytes);
    session.Program().Close(running);
}
