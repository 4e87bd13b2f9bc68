// A day of work on two lines whose cables lose frames, with a GPS on the serial input, every display window open and
// the geometry tool bar shown: shots, and between them an instrument test from its menu, first breaks picked on a shot
// and a tomography run on them. tools/long-run runs two hundred shots; the tests run LONG_RUN_SHOTS, twenty unless it
// is set.

#include "core/files/folders.h"
#include "geometry/refraction/pick_files.h"
#include "geometry/refraction/tomography_input.h"
#include "platform/drives.h"
#include "support/controller/controller_session.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Boards on each of the two lines.
const std::vector<int> kLines{3, 3};
constexpr int kChannels = 48;

int ShotsOfTheRun()
{
    const char* shots = std::getenv("LONG_RUN_SHOTS");
    return shots ? std::atoi(shots) : 20;
}

// What a process holds: its resident memory, threads and open descriptors.
struct Usage {
    long residentKb = 0;
    long codeKb = 0; // of the resident memory, what is mapped from files: the program's and its libraries' code
    int threads = 0;
    int descriptors = 0;
    int pooled = 0;                   // the toolkit's workers, apart
    std::map<std::string, int> named; // the other threads by name, to tell which one a count has more of
    std::map<std::string, int> files; // what the counted descriptors lead to, sockets and pipes by kind
    std::vector<std::string> writing; // files and folders being written and flushed, not counted
};

// A record (".partial") and a settings or parameter file (".new") are open until their flush ends, and their folder
// while it is flushed after the rename. On a busy disk that takes seconds, and the survey's parameter file, which keeps
// the next file number, is written just after the log has told the record saved.
bool BeingWritten(const std::filesystem::path& target)
{
    std::error_code gone;
    return target.extension() == ".partial" || target.extension() == ".new" ||
           std::filesystem::is_directory(target, gone);
}

// A descriptor's file; a socket's or a pipe's number is left out, as it tells nothing of whose it is.
std::string DescriptorKind(const std::filesystem::path& target)
{
    const std::string name = target.string();
    for (const char* kind : {"socket:", "pipe:"})
        if (name.starts_with(kind))
            return kind;
    return name;
}

Usage ReadUsage(const std::filesystem::path& folder)
{
    Usage usage;
    std::ifstream status(folder / "status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:"))
            usage.residentKb = std::stol(line.substr(6));
        if (line.starts_with("RssFile:"))
            usage.codeKb = std::stol(line.substr(8));
    }
    // The toolkit's own pool of workers, which its image conversions use, grows with their load up to a worker a
    // core, each with its wake-up descriptor, and lets idle ones go: it is counted apart. The threads are counted in
    // the same listing that tells the pool's apart, which may have changed since any other count was read.
    for (const auto& task : std::filesystem::directory_iterator(folder / "task")) {
        std::string name;
        std::ifstream comm(task.path() / "comm");
        if (!std::getline(comm, name))
            continue; // ended since the listing began
        if (name == "Thread (pooled)") {
            ++usage.pooled;
        } else {
            ++usage.named[name];
            ++usage.threads;
        }
    }
    usage.descriptors -= usage.pooled;
    // The toolkit maps the system's caches of icons and file types at their first use, by a message box or a file
    // dialog, and keeps them: those are not the program's own.
    for (const auto& entry : std::filesystem::directory_iterator(folder / "fd")) {
        std::error_code gone;
        const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), gone);
        if (BeingWritten(target)) {
            usage.writing.push_back(target.string());
        } else if (!target.string().starts_with("/usr/share/")) {
            ++usage.descriptors;
            ++usage.files[DescriptorKind(target)];
        }
    }
    return usage;
}

// A look while nothing is being written: the disk writer's thread of the last record may still be on its way out
// when the log has told it saved, and the files written after it are still open.
Usage QuietLook(const std::filesystem::path& folder)
{
    Usage usage;
    EXPECT_TRUE(Eventually([&] {
        usage = ReadUsage(folder);
        return usage.writing.empty() && !usage.named.contains("disk write");
    })) << "the disk writer of the last record did not end, or these stay open:"
        << testing::PrintToString(usage.writing);
    return usage;
}

// Of the looks, the least is the count at rest.
Usage UsageOf(int process)
{
    const std::filesystem::path folder = "/proc/" + std::to_string(process);
    Usage usage = QuietLook(folder);
    for (int look = 0; look < 5; ++look) {
        std::this_thread::sleep_for(50ms);
        const Usage again = QuietLook(folder);
        usage = {again.residentKb,
                 again.codeKb,
                 std::min(usage.threads, again.threads),
                 std::min(usage.descriptors, again.descriptors),
                 std::max(usage.pooled, again.pooled),
                 again.threads <= usage.threads ? again.named : usage.named,
                 again.descriptors <= usage.descriptors ? again.files : usage.files,
                 {}};
    }
    return usage;
}

std::ostream& operator<<(std::ostream& out, const Usage& usage)
{
    return out << usage.residentKb << " kB resident (" << usage.codeKb << " kB of it mapped from files), "
               << usage.threads << " threads, " << usage.descriptors << " descriptors, and " << usage.pooled
               << " pooled workers";
}

// The threads that one sample has more of than another, by name.
// What one count has more of than another, by name.
std::string Beyond(const std::map<std::string, int>& sample, const std::map<std::string, int>& other)
{
    std::string more;
    for (const auto& [name, count] : sample)
        if (const auto it = other.find(name); it == other.end() || it->second < count)
            more += " \"" + name + "\" " + std::to_string(count - (it == other.end() ? 0 : it->second));
    return more.empty() ? " none by name" : more;
}

std::string ThreadsBeyond(const Usage& sample, const Usage& other)
{
    return Beyond(sample.named, other.named);
}

std::string DescriptorsBeyond(const Usage& sample, const Usage& other)
{
    return Beyond(sample.files, other.files);
}

// A shot of the survey: the number of its file, and the boards' own count of triggers when they took it, which their
// samples encode. The tests between shots trigger the boards too.
struct Shot {
    int file = 0;
    int boardsShot = 0;
};

// What the survey's settings make of a record: its length, sample interval and the gain of each channel.
struct RecordForm {
    int samples = 0;
    double intervalNs = 0;
    std::vector<float> gains;
    bool operator==(const RecordForm&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RecordForm& form)
{
    return out << form.samples << " samples of " << form.intervalNs << " ns, gains "
               << testing::PrintToString(form.gains);
}

// The record has its GPS string, and gives its form.
RecordForm ExpectGpsStringOf(int file)
{
    CSeisData record;
    EXPECT_TRUE(ReadRecordFile(record, RecordFile(file)));
    EXPECT_THAT(record.GetSerialString(), HasSubstr("$GPGGA")) << "file " << file;
    RecordForm form{record.m_nSamples, record.GetSampleIntervalNs(), {}};
    for (int trace = 0; trace < record.m_nChannels; ++trace)
        form.gains.push_back(record.GetChannelGainScale(trace));
    return form;
}

std::filesystem::path ParamsFolderFile(const std::string& name)
{
    return ResolvePath(MakeParamsFilePath(name));
}

bool LogSays(const std::string& text, int times)
{
    return Count(SurveyLog(), text) >= times;
}

// The day's run, shot by shot, with the work that comes between them.
class Day {
public:
    Day(Desktop& desktop, SimulatedNetwork& network, Controller& controller)
        : m_desktop(desktop), m_network(network), m_controller(controller)
    {}

    const std::vector<Shot>& Shots() const { return m_shots; }

    // A shot saved in the survey's folder; the records of a test run are saved elsewhere.
    void Shoot()
    {
        m_controller.Shoot(SavedLines(SurveyLog()) + 1, 60s);
        if (testing::Test::HasFatalFailure())
            return;
        const std::vector<int> files = SavedFiles(SurveyLog());
        m_shots.push_back({files.back(), std::stoi(m_network.Command("shots"))});
    }

    // System > Test > Run Instrument Tests, the internal script on the oscillator boards: its three records judged,
    // the verdict read, and its reports written.
    void RunInstrumentTest()
    {
        const int runs = Count(SurveyLog(), "!!! AUTO TEST ENDS !!!");
        const int passed = Count(SurveyLog(), "ALL TESTS PASSED");
        const int saved = SavedLines(SurveyLog());
        const int triggers = std::stoi(m_network.Command("shots"));
        m_desktop.Keys("alt+period 3 1");
        // The boards' memory holds the last shot, which the run clears.
        ActivateExactly(m_desktop, "QV");
        m_desktop.Keys("Return");
        m_desktop.Activate("Select Test Script");
        // The titles are sorted: the external script first, then the internal one.
        m_desktop.Keys("Down Return");
        FinishRun(runs, "long_run_instrument_test");
        if (testing::Test::HasFatalFailure())
            return;

        const std::string log = SurveyLog();
        EXPECT_EQ(Count(log, "ALL TESTS PASSED"), passed + 1) << log;
        EXPECT_EQ(std::stoi(m_network.Command("shots")), triggers + 3) << "a record for each of the script's tests";
        EXPECT_EQ(SavedLines(log), saved + 3);
        EXPECT_THAT(ReadFile(ParamsFolderFile("TestResults\\analys.txt")),
                    HasSubstr("SETUP " + std::to_string(kChannels) + " 0 8\n"));
        const std::string longReport = ReadFile(ParamsFolderFile("TestResults\\LONG.RPT"));
        EXPECT_THAT(longReport, HasSubstr("GAIN"));
        EXPECT_THAT(longReport, Not(HasSubstr("FAIL")));
        EXPECT_FALSE(ReadFile(ParamsFolderFile("TestResults\\SHORT.RPT")).empty());
        for (int file = 1; file <= 3; ++file) {
            CSeisData record;
            EXPECT_TRUE(ReadRecordFile(record, ParamsFolderFile("TestResults\\" + std::to_string(file) + ".dat")));
            EXPECT_EQ(record.m_nChannels, kChannels) << file;
        }
    }

    // System > Test > Run Geophone/Line Tests, the basic scripted test: the oscillator boards bounce every geophone of
    // both lines, and the line test reports judge each channel. The geophones meet the installed cable set's limits.
    void RunGeophoneTest()
    {
        const int runs = Count(SurveyLog(), "!!! AUTO TEST ENDS !!!");
        const int saved = SavedLines(SurveyLog());
        m_desktop.Keys("alt+period 3 2");
        ActivateExactly(m_desktop, "QV");
        m_desktop.Keys("Return");
        m_desktop.Activate("Start line test");
        m_desktop.Keys("Down Return");
        // The bounce script is the only one of its mode.
        m_desktop.Activate("Select Test Script");
        m_desktop.Keys("Return");
        FinishRun(runs, "long_run_geophone_test");
        if (testing::Test::HasFatalFailure())
            return;

        const std::string log = SurveyLog();
        EXPECT_THAT(log.substr(log.rfind("!!! AUTO TEST BEGINS !!!")), HasSubstr("TEST 1 GEOPHONE BOUNCE"));
        EXPECT_EQ(SavedLines(log), saved + 1);
        const std::string report = ReadFile(ParamsFolderFile("TestResults\\SHORTLN.RPT"));
        EXPECT_THAT(report, HasSubstr("TOTAL " + std::to_string(kChannels) + " OUT OF " + std::to_string(kChannels) +
                                      " CHANNELS TESTED"))
            << report;
        EXPECT_THAT(report, HasSubstr("OVERALL PASS")) << report;
        ExpectGeophonesOfTheLines(ReadFile(ParamsFolderFile("TestResults\\LONGLN.RPT")));
    }

    // Answers > Pick Breaks on the last shot, and the picks kept in its break file. Gives the file.
    std::filesystem::path PickBreaks()
    {
        const std::filesystem::path breaks = RecordFile(m_shots.back().file, "BPK");
        m_desktop.Keys("alt+9 1");
        // The bottom limit goes a sample lower at each key press; then Enter takes the limits, Enter the picks, and
        // the question whether to keep them is answered Yes. The limits and the picks are dialogs of one caption.
        const std::string limits = ActivateNextExactly(m_desktop, " ");
        std::string down = "Tab";
        for (int i = 0; i < 20; ++i)
            down += " Down";
        m_desktop.Keys(down + " Return");
        ActivateNextExactly(m_desktop, " ", limits);
        m_desktop.Keys("Return");
        ActivateExactly(m_desktop, "QV");
        m_desktop.Keys("Return");
        EXPECT_TRUE(Eventually([&] { return std::filesystem::exists(breaks); }, 20s))
            << m_desktop.Screenshot("long_run_no_break_file");
        m_desktop.Activate("QV_Survey.0000.log");
        return breaks;
    }

    // Answers > Launch Carnwell Orrin on the break file: tomvar inverts its picks, and pelmor shows the model.
    void RunTomography(const std::filesystem::path& breaks)
    {
        const std::filesystem::path folder = ParamsFolderFile("carnwell");
        std::error_code ignored;
        std::filesystem::remove(folder / "Pickfile", ignored);
        std::filesystem::remove(folder / "Velfile", ignored);
        std::filesystem::remove(folder / "tomvar.msg", ignored);
        m_desktop.Keys("alt+9 3");
        ActivateExactly(m_desktop, "Open");
        m_desktop.Type(breaks.string());
        m_desktop.Keys("Return");
        m_desktop.Activate("Spread Name");
        m_desktop.Keys("Return");
        m_desktop.Activate("Resolution");
        m_desktop.Keys("Return");
        ASSERT_TRUE(TomvarEnds(folder)) << "tomvar did not run, or stopped working, without a status; see "
                                        << m_desktop.Screenshot("long_run_tomvar");
        m_desktop.Activate("Ventalis Orrin");
        EXPECT_EQ(ReadTomvarStatus(folder / "tomvar.msg").kind, TomvarStatus::Kind::Done);
        ExpectResultsOfPicks(breaks, folder);
        m_desktop.Keys("q");
        m_desktop.WaitUntilClosed("Ventalis Orrin");
        m_desktop.Activate("QV_Survey.0000.log");
    }

private:
    // tomvar's annealing takes what the machine gives it, some ten seconds of a core here and two minutes under
    // ThreadSanitizer, and it writes its model and its status only at the end. So it is waited for as long as it
    // works: false once it has not run, or has used no processor time, for the wait limit without a status.
    static bool TomvarEnds(const std::filesystem::path& folder)
    {
        long workedTicks = -1;
        auto lastWork = std::chrono::steady_clock::now();
        while (!std::filesystem::exists(folder / "tomvar.msg")) {
            if (const long ticks = TomvarTicks(folder); ticks > workedTicks) {
                workedTicks = ticks;
                lastWork = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - lastWork > kWaitLimit) {
                return false;
            }
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }

    // The processor time of the tomvar that runs in the folder, in clock ticks; -1 when none does.
    static long TomvarTicks(const std::filesystem::path& folder)
    {
        const std::filesystem::path tomvar = std::filesystem::weakly_canonical(BuiltProgram("tomvar"));
        std::error_code none;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", none)) {
            std::error_code unreadable;
            if (std::filesystem::read_symlink(entry.path() / "exe", unreadable) != tomvar ||
                !std::filesystem::equivalent(std::filesystem::read_symlink(entry.path() / "cwd", unreadable), folder,
                                             unreadable))
                continue;
            // The fields after the name in parentheses: the 12th and 13th of them are the user and system time.
            std::string stat;
            std::getline(std::ifstream(entry.path() / "stat"), stat);
            std::istringstream fields(stat.substr(stat.rfind(')') + 2));
            std::string skipped;
            for (int field = 0; field < 11; ++field)
                fields >> skipped;
            long user = 0, system = 0;
            if (fields >> user >> system)
                return user + system;
        }
        return -1;
    }

    // A test run records, then tells its verdict, and ends once the operator has read it; the main frame has the
    // keyboard again. `runs` ended before this one.
    void FinishRun(int runs, const std::string& name)
    {
        if (!Eventually([&] { return LogSays("!!! DATA ACQUISITION COMPLETE !!!", runs + 1); }, 180s))
            FAIL() << "the run did not end; see " << m_desktop.Screenshot(name) << "\n" << SurveyLog();
        ActivateExactly(m_desktop, "QV", 60s);
        // A box that a worker sends takes no stray Enter: its button has the focus.
        m_desktop.Keys("space");
        ASSERT_TRUE(Eventually([&] { return LogSays("!!! AUTO TEST ENDS !!!", runs + 1); }, 60s))
            << m_desktop.Screenshot(name + "_end");
        m_desktop.Activate("QV_Survey.0000.log");
    }

    // The bounce fit's row of each channel, "  7       320         14.0         0.50        0.500          100", gives
    // the lines' geophones: 320 ohm coils of 14 Hz.
    static void ExpectGeophonesOfTheLines(const std::string& longReport)
    {
        std::istringstream lines(longReport.substr(longReport.find("Chan    Resistance")));
        int rows = 0;
        for (std::string line; std::getline(lines, line) && rows < kChannels;) {
            std::istringstream row(line);
            int channel = 0;
            double ohms = 0, hertz = 0;
            if (!(row >> channel >> ohms >> hertz))
                continue;
            ++rows;
            EXPECT_EQ(channel, rows) << line;
            EXPECT_NEAR(ohms, 320, 4) << line;
            EXPECT_NEAR(hertz, 14, 0.2) << line;
        }
        EXPECT_EQ(rows, kChannels) << longReport;
    }

    // The last record of tomvar's Pickfile holds, shot by shot, each pick's place, its observed and calculated time:
    // the observed are the break file's, and the velocities of the model are real ones.
    static void ExpectResultsOfPicks(const std::filesystem::path& breaks, const std::filesystem::path& folder)
    {
        std::vector<float> picks(kChannels, 0);
        ASSERT_TRUE(ReadBreakFile(breaks.string(), picks));
        std::vector<double> expected;
        for (const float pick : picks)
            if (pick != kNoPick && pick != 0)
                expected.push_back(pick / 1000.0);
        ASSERT_FALSE(expected.empty());

        const auto lastRecord = [](const std::filesystem::path& file) {
            std::istringstream lines(ReadFile(file));
            std::string line, last;
            for (int number = 0; std::getline(lines, line); ++number)
                if (number >= 2 && !line.empty())
                    last = line;
            std::istringstream values(last);
            std::vector<double> numbers;
            for (double value; values >> value;)
                numbers.push_back(value);
            return numbers;
        };
        const std::vector<double> record = lastRecord(folder / "Pickfile");
        ASSERT_GE(record.size(), 2u);
        ASSERT_EQ(record[1], 3.0 * static_cast<double>(expected.size()));
        std::vector<double> observed;
        for (std::size_t at = 2; at + 2 < record.size(); at += 3)
            observed.push_back(record[at + 1]);
        std::ranges::sort(observed);
        std::ranges::sort(expected);
        ASSERT_EQ(observed.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(observed[i], expected[i], 1e-5) << i;

        // Hitfile counts the rays through each cell, in Velfile's layout: a cell that a ray crosses has a velocity,
        // and those below the deepest rays of their column are left blank.
        const std::vector<double> model = lastRecord(folder / "Velfile");
        const std::vector<double> hits = lastRecord(folder / "Hitfile");
        ASSERT_GT(model.size(), 7u);
        ASSERT_EQ(hits.size(), model.size());
        int crossed = 0;
        for (std::size_t cell = 3; cell + 4 < model.size(); ++cell) {
            EXPECT_TRUE(std::isfinite(model[cell]) && model[cell] >= 0) << "cell " << cell << ": " << model[cell];
            if (hits[cell] > 0) {
                ++crossed;
                EXPECT_GT(model[cell], 0) << "cell " << cell << " has " << hits[cell] << " rays";
            }
        }
        EXPECT_GT(crossed, 0);
    }

    Desktop& m_desktop;
    SimulatedNetwork& m_network;
    Controller& m_controller;
    std::vector<Shot> m_shots;
};

} // namespace

TEST(LongRun, EveryShotOfADayOnTwoLossyLinesIsSavedAsTheBoardsSentItBetweenTestsAndTomography)
{
    const int shots = ShotsOfTheRun();
    ASSERT_GT(shots, 0);
    // Geophones of 320 ohm and 14 Hz, with damping 0.5 and 0.5 V/(cm/s) as a bounce sees them: the installed cable
    // set's.
    SimulatedNetwork network("--lines 2 --boards 3 --test-boards --instant --signal encoded --loss 0.01 --seed 16 "
                             "--geophone 14,0.25,320,0.509,6");
    Desktop desktop;
    Controller controller(desktop, network);
    KeptProcess& creating = controller.Start();
    controller.CreateSurvey();
    controller.Close(creating);

    // The GPS on COM2, its sentences matched to shots.
    ConnectGpsOnCom2(desktop);
    if (HasFatalFailure())
        return;
    // Every display window beside the shot, and the tool bar; the others are shown by default.
    for (const char* window : {"ShowSpectraWnd", "ShowPilotWnd", "ShowGeometryToolBar"})
        StoreSetting("", window, 1);
    // Most commands go to the boards as one frame that nobody acknowledges, and the controller sends one again only
    // when its answers do not come. With two attempts, one command in some ten thousand would be lost on these cables:
    // a test run aborted now and then, as the operator would see it. An observer on such a line lets the network try
    // more often, in its tuning.
    StoreSetting("", "VQPacketMaxRetryTxVQPacket", 5);
    KeptProcess& running = controller.Start();
    controller.WaitUntilReady(2);

    // Memory, threads and descriptors settle within the first shots; from then on they stay flat. The work between
    // shots comes after that, so that it is measured too.
    const int settled = std::min(10, std::max(1, shots / 2));
    const int instrumentTestAfter = settled + (shots - settled) / 4;
    const int tomographyAfter = settled + (shots - settled) / 2;
    const int geophoneTestAfter = settled + 3 * (shots - settled) / 4;
    Day day(desktop, network, controller);
    // Each piece of work starts a new stretch of samples: the first shot after it is looked at too.
    std::vector<std::vector<Usage>> stretches(1);
    for (int shot = 1; shot <= shots; ++shot) {
        day.Shoot();
        if (HasFatalFailure())
            return;
        const bool afterWork =
            shot - 1 == instrumentTestAfter || shot - 1 == tomographyAfter || shot - 1 == geophoneTestAfter;
        if (afterWork)
            stretches.emplace_back();
        if (shot == shots ||
            (shot >= settled && (afterWork || (shot - settled) % std::max(1, (shots - settled) / 10) == 0)))
            stretches.back().push_back(UsageOf(running.Id()));
        if (shot == settled)
            desktop.Screenshot("long_run_every_window");
        if (shot == instrumentTestAfter)
            day.RunInstrumentTest();
        if (shot == tomographyAfter)
            day.RunTomography(day.PickBreaks());
        if (shot == geophoneTestAfter)
            day.RunGeophoneTest();
        if (HasFatalFailure())
            return;
    }
    for (const std::vector<Usage>& stretch : stretches)
        for (const Usage& sample : stretch)
            std::cout << (&sample == &stretch.front() ? "after settling or work: " : "    ") << sample << '\n';

    const std::string log = SurveyLog();
    EXPECT_EQ(Count(log, "NOT SAVED"), 0) << log;
    ASSERT_EQ(std::ssize(day.Shots()), shots);
    // The test run gives the survey back its settings: every record has the form of the first.
    const RecordForm first = ExpectGpsStringOf(1);
    for (int index = 0; index < shots; ++index) {
        const Shot& shot = day.Shots()[index];
        EXPECT_EQ(shot.file, index + 1) << "the survey's files go on from where they were";
        ExpectRecordOfShot(RecordFile(shot.file), shot.boardsShot, kLines);
        EXPECT_EQ(ExpectGpsStringOf(shot.file), first) << "file " << shot.file;
    }
    EXPECT_FALSE(std::filesystem::exists(RecordFile(shots + 1)));

    // Threads that served the start-up may end later on; none is added while the day goes on, by the shots or by the
    // work between them.
    const Usage& settledUsage = stretches.front().front();
    Usage least = settledUsage;
    for (const std::vector<Usage>& stretch : stretches)
        for (const Usage& sample : stretch) {
            EXPECT_LE(sample.threads, settledUsage.threads)
                << sample << ", more of" << ThreadsBeyond(sample, settledUsage);
            EXPECT_LE(sample.descriptors, settledUsage.descriptors)
                << sample << ", more of" << DescriptorsBeyond(sample, settledUsage);
            EXPECT_LE(sample.pooled, static_cast<int>(std::thread::hardware_concurrency())) << sample;
            if (sample.threads < least.threads)
                least.named = sample.named;
            if (sample.descriptors < least.descriptors)
                least.files = sample.files;
            least.threads = std::min(least.threads, sample.threads);
            least.descriptors = std::min(least.descriptors, sample.descriptors);
            // The heap's own slack aside, nothing grows with the shots: each stretch is held to its start. The
            // sanitizers keep freed memory aside and shadow it, so their builds grow all the same.
            if (!kSanitized) {
                EXPECT_LT(sample.residentKb, stretch.front().residentKb + 16 * 1024) << sample;
            }
        }
    const Usage& last = stretches.back().back();
    // Nor does the work between them leave memory behind for the rest of the day: a test run's records are eight
    // times as long as the survey's, and the shots after it give back what they took and what the heaps freed. What
    // stays is the toolkit's caches that the work filled first, and the heaps' slack. The code that the work ran first
    // is mapped from its files, which the system drops and reads again as it needs: it is not the program's to keep.
    if (!kSanitized) {
        const Usage& first = stretches.front().back();
        EXPECT_LT(last.residentKb - last.codeKb, first.residentKb - first.codeKb + 8 * 1024)
            << "the day ends with " << last << ", its first stretch with " << first;
    }
    EXPECT_EQ(last.threads, least.threads) << "more of" << ThreadsBeyond(last, least);
    EXPECT_EQ(last.descriptors, least.descriptors) << "more of" << DescriptorsBeyond(last, least);
    controller.Close(running);
    ExpectNoSanitizerReport(running);
}
