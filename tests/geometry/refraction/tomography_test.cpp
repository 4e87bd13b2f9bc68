#include "geometry/refraction/tomography_input.h"
#include "geometry/refraction/tomography_runner.h"
#include "layered_earth.h"
#include "platform/drives.h"
#include "platform/file.h"
#include "platform/mailbox.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"

#include <atomic>
#include <cmath>
#include <csignal>
#include <fmt/printf.h>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

std::vector<std::vector<double>> Rows(const fs::path& path)
{
    std::vector<std::vector<double>> rows;
    std::istringstream text(ReadTextFile(path).value_or(""));
    for (std::string line; std::getline(text, line);) {
        std::istringstream fields(line);
        std::vector<double> row;
        for (double value; fields >> value;)
            row.push_back(value);
        rows.push_back(row);
    }
    return rows;
}

RefractionPrompts Quiet(std::vector<std::string>& told)
{
    return {[](const std::string&) { return true; }, [&told](const std::string& m) { told.push_back(m); }};
}

fs::path Script(const std::string& name, const std::string& body)
{
    const fs::path path = TestHome() / name;
    EXPECT_TRUE(WriteWholeFile(path, AsBytes("#!/bin/sh\n" + body)));
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

// Runs tomvar on the input in `run`, and a pelmor that notes the key it is given, and gives tomvar's status.
std::optional<TomvarStatus> Solve(const fs::path& run, std::vector<std::string>& told)
{
    std::optional<TomvarStatus> status;
    TomographyRunner runner(
        [&](const fs::path& file) {
            status = ReadTomvarStatus(file);
            return status->kind == TomvarStatus::Kind::Done;
        },
        [&told](const std::string& m) { told.push_back(m); });
    const fs::path pelmor = Script("pelmor", "echo \"$PELMOR_GO\" > \"" + (TestHome() / "pelmor.go").string() + "\"\n");
    runner.Start({BuildFolder() / "bin" / "tomvar", pelmor, run});
    EXPECT_TRUE(Eventually([&] { return !runner.IsAlive(); }, std::chrono::seconds(120)));
    return status;
}

} // namespace

TEST(Tomography, WritesThePicksOfEachShotAndTomvarSolvesThem)
{
    const fs::path folder = TestHome() / "picks with blanks";
    fs::create_directories(folder);
    const std::vector<std::string> files{WriteLayeredEarthBreaks(folder, -2),
                                         WriteLayeredEarthBreaks(folder, 23, {5, 17}),
                                         WriteLayeredEarthBreaks(folder, 48)};
    const fs::path run = TestHome() / "carnwell";
    RefractionPickSet set;
    std::vector<std::string> told;
    const TomographyRequest request{files, StoredPath(folder / "line 1.lpk"), run, [] { return std::optional(2); }};
    ASSERT_TRUE(WriteTomographyInput(set, request, Quiet(told))) << (told.empty() ? "" : told[0]);
    EXPECT_EQ(set.writtenPicks, 70);

    const auto sources = Rows(folder / "line 1.src");
    ASSERT_EQ(sources.size(), 3u);
    const double locations[] = {-2, 23, 48};
    const int counts[] = {24, 22, 24};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(sources[k][0], locations[k]);
        EXPECT_EQ(sources[k][2], counts[k]);
    }
    const auto picks = Rows(folder / "line 1.obs");
    const auto receivers = Rows(folder / "line 1.rec");
    ASSERT_EQ(picks.size(), 70u);
    ASSERT_EQ(receivers.size(), 70u);
    std::size_t row = 0;
    for (std::size_t k = 0; k < 3; ++k)
        for (int i = 0; i < 24; ++i) {
            if (k == 1 && (i == 4 || i == 16))
                continue;
            EXPECT_NEAR(receivers[row][0], 2.0 * i, 1e-6);
            EXPECT_NEAR(picks[row][0], BreakMs(std::abs(2.0 * i - locations[k])) / 1e3, 1e-6) << k << " " << i;
            ++row;
        }
    const std::string control = ReadTextFile(run / kTomvarControlFile).value_or("");
    EXPECT_EQ(control.substr(0, control.find("obfil")), "units=2\nautocal=0\nres=2\nnReceivers=70\nnSources=3\n");
    EXPECT_NE(control.find("obfil=" + (folder / "line 1.obs").string() + "\n"), std::string::npos) << control;
    EXPECT_TRUE(fs::exists(folder / "line 1.lpk"));

    // tomvar itself reads what was written.
    const std::optional<TomvarStatus> status = Solve(run, told);
    ASSERT_TRUE(status);
    ASSERT_EQ(status->kind, TomvarStatus::Kind::Done) << (status->lines.empty() ? "" : status->lines[0]);
    EXPECT_TRUE(Eventually([&] { return ReadTextFile(TestHome() / "pelmor.go").value_or("") == "1\n"; }));
    EXPECT_TRUE(told.empty());
}

// tomvar takes 48 picks of a shot, the pick set 50 stations. A shot with more picks is asked about once, before the
// resolution; on Yes its first 48 picked stations are written, which tomvar solves, and the spread file keeps 50.
TEST(Tomography, AShotOfMorePicksThanTomvarTakesIsAskedAboutAndCutToThem)
{
    const std::string question =
        "Cannot process data more than 48 phones - \nWould you like to continue with the first 48 phones (YES) or quit "
        "(NO)";
    const struct {
        const char* name;
        int stations;
        std::vector<int> unpicked;
        bool yes;
        int asked; // of the 48 phones
        int written;
    } cases[] = {
        {"64 stations", 64, {}, true, 1, 48},
        {"64 stations, quit", 64, {}, false, 1, 0},
        {"49 picks", 50, {3}, true, 1, 48},
        {"48 picks of 50 stations", 50, {3, 40}, true, 0, 48},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = TestHome() / c.name;
        fs::create_directories(folder);
        const std::vector<std::string> files{WriteLayeredEarthBreaks(folder, -2, c.unpicked, c.stations),
                                             WriteLayeredEarthBreaks(folder, 130, c.unpicked, c.stations)};
        const fs::path run = folder / "carnwell";
        std::vector<std::string> asked;
        std::vector<std::string> told;
        bool resolutionAsked = false;
        const RefractionPrompts prompts{[&](const std::string& q) {
                                            asked.push_back(q);
                                            EXPECT_FALSE(resolutionAsked) << "asked after the resolution";
                                            return c.yes;
                                        },
                                        [&told](const std::string& m) { told.push_back(m); }};
        const TomographyRequest request{files, StoredPath(folder / "line.lpk"), run, [&] {
                                            resolutionAsked = true;
                                            return std::optional(2);
                                        }};
        RefractionPickSet set;
        EXPECT_EQ(WriteTomographyInput(set, request, prompts), c.yes);
        EXPECT_EQ(std::ranges::count(asked, question), c.asked);
        EXPECT_EQ(asked.size(), static_cast<std::size_t>(c.asked)) << "one question for both limits";
        if (!c.yes) {
            EXPECT_FALSE(resolutionAsked);
            EXPECT_FALSE(fs::exists(folder / "line.obs"));
            continue;
        }
        const auto sources = Rows(folder / "line.src");
        ASSERT_EQ(sources.size(), 2u);
        const auto receivers = Rows(folder / "line.rec");
        ASSERT_EQ(receivers.size(), 2u * c.written);
        for (std::size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(sources[k][2], c.written);
            // The first picked stations in station order.
            std::vector<double> expected;
            for (int i = 0; static_cast<int>(expected.size()) < c.written; ++i)
                if (std::ranges::find(c.unpicked, i + 1) == c.unpicked.end())
                    expected.push_back(2.0 * i);
            for (std::size_t r = 0; r < expected.size(); ++r)
                EXPECT_NEAR(receivers[k * expected.size() + r][0], expected[r], 1e-6) << k << " " << r;
        }
        const std::string spread = ReadTextFile(folder / "line.lpk").value_or("");
        EXPECT_NE(spread.find("\nA  2 50 "), std::string::npos) << spread.substr(0, 80);
        // That tomvar solves such an input is the launch's own end-to-end test: a run on this spread takes minutes
        // under the sanitizers.
        EXPECT_TRUE(told.empty()) << told.front();
    }
}

// A break file may have been edited by hand. A time that is not a number, or has no end, is no pick: tomvar would take
// it as a travel time, and the source would count it.
TEST(Tomography, ATimeThatIsNoNumberIsNoPick)
{
    const fs::path folder = TestHome();
    const std::string file = WriteLayeredEarthBreaks(folder, -2);
    std::vector<std::string> lines;
    std::istringstream in(ReadTextFile(ResolvePath(file)).value_or(""));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // The stations follow the title, the counts, the spread's line and the shot's; a pick runs from column 26 on.
    ASSERT_GT(lines.size(), 6u);
    lines[5].replace(25, std::string::npos, "nan");
    lines[6].replace(25, std::string::npos, "inf");
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    ASSERT_TRUE(WriteWholeFile(ResolvePath(file), AsBytes(text)));
    std::vector<std::string> told;
    RefractionPickSet set;
    const TomographyRequest request{{file}, StoredPath(folder / "line.lpk"), folder / "carnwell", [] { return 2; }};
    ASSERT_TRUE(WriteTomographyInput(set, request, Quiet(told))) << (told.empty() ? "" : told.front());
    const std::string picks = ReadTextFile(folder / "line.obs").value_or("");
    EXPECT_EQ(picks.find_first_not_of("0123456789.\n"), std::string::npos) << picks;
    EXPECT_EQ(Rows(folder / "line.src").at(0).at(2), static_cast<double>(std::ranges::count(picks, '\n')));
}

TEST(Tomography, StoppingEndsTheRunningTomvar)
{
    const fs::path run = TestHome() / "carnwell";
    fs::create_directories(run);
    const fs::path pidFile = TestHome() / "tomvar.pid";
    const fs::path tomvar = Script("tomvar", "echo $$ > \"" + pidFile.string() + "\"\nexec sleep 600\n");
    bool checked = false;
    TomographyRunner runner([&](const fs::path&) { return checked = true; }, [](const std::string&) {});
    runner.Start({tomvar, "/bin/true", run});
    ASSERT_TRUE(Eventually([&] { return fs::exists(pidFile) && fs::file_size(pidFile) > 0; }));
    EXPECT_TRUE(runner.IsRunning());
    EXPECT_EQ(runner.RunningText().substr(0, 7), "RUNNING");
    const int pid = std::stoi(ReadTextFile(pidFile).value_or("0"));
    runner.Stop();
    EXPECT_FALSE(runner.IsAlive());
    EXPECT_FALSE(runner.IsRunning());
    EXPECT_FALSE(checked);
    // Reaped by the runner, so the number is no longer a process of ours.
    EXPECT_NE(kill(pid, 0), 0);
}

// tomvar has just ended and the run waits for the frame to judge its status when the controller stops the run (as
// it does on the way out, with no event loop left): the question is answered and the run ends, with no pelmor.
TEST(Tomography, StoppingWhileTheStatusIsBeingJudgedEndsTheRun)
{
    const fs::path run = TestHome() / "carnwell";
    fs::create_directories(run);
    const fs::path tomvar = Script("tomvar", "echo Done > tomvar.msg\n");
    const fs::path pelmorRan = TestHome() / "pelmor.ran";
    const fs::path pelmor = Script("pelmor", "touch \"" + pelmorRan.string() + "\"\n");
    Mailbox<int> frame;
    frame.Open([](int&) { return 1; });
    std::atomic<bool> asking = false;
    TomographyRunner runner(
        [&](const fs::path&) {
            asking = true;
            return frame.Send(0).value_or(0) == 1;
        },
        [](const std::string&) {});
    runner.Start({tomvar, pelmor, run});
    // Waited for without running this thread's events, which could answer the question before the stop comes.
    const auto until = std::chrono::steady_clock::now() + kWaitLimit;
    while (!asking && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(asking);

    // Should the two wait for each other, the watchdog closes the mailbox, which answers the run. Its limit only
    // bounds a run that waits for ever, so it is the one that leaves room for a busy machine and the sanitizers.
    std::atomic<bool> stopped = false;
    std::atomic<bool> rescued = false;
    std::jthread watchdog([&](std::stop_token stop) {
        if (!Eventually([&] { return stopped.load() || stop.stop_requested(); }, kWaitLimit)) {
            rescued = true;
            frame.Close();
        }
    });
    runner.Stop();
    stopped = true;
    EXPECT_FALSE(rescued) << "Stop waited for a run that waited for it";
    EXPECT_FALSE(runner.IsAlive());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(pelmorRan)) << "a stopped run starts no pelmor";
}

TEST(Tomography, TellsWhenTomvarCannotStartAndReadsItsStatus)
{
    std::vector<std::string> told;
    TomographyRunner runner([](const fs::path&) { return true; }, [&told](const std::string& m) { told.push_back(m); });
    runner.Start({TestHome() / "no tomvar", "/bin/true", TestHome()});
    ASSERT_TRUE(Eventually([&] { return !runner.IsAlive(); }));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("Unable to launch tomvar"), std::string::npos);

    struct Case {
        std::optional<std::string> text;
        TomvarStatus::Kind kind;
    };
    for (const Case& c : {Case{"Done \n", TomvarStatus::Kind::Done}, Case{"Done", TomvarStatus::Kind::Done},
                          Case{"done\n", TomvarStatus::Kind::Failed}, Case{"", TomvarStatus::Kind::Empty},
                          Case{std::nullopt, TomvarStatus::Kind::Missing}}) {
        const fs::path file = TestHome() / "tomvar.msg";
        fs::remove(file);
        if (c.text) {
            ASSERT_TRUE(WriteWholeFile(file, AsBytes(*c.text)));
        }
        EXPECT_EQ(ReadTomvarStatus(file).kind, c.kind) << c.text.value_or("(none)");
    }
    ASSERT_TRUE(WriteWholeFile(TestHome() / "tomvar.msg", AsBytes("\n*** too many\tsources ***\n")));
    const TomvarStatus failed = ReadTomvarStatus(TestHome() / "tomvar.msg");
    EXPECT_EQ(failed.kind, TomvarStatus::Kind::Failed);
    EXPECT_EQ(failed.lines.at(1), "*** too many    sources ***");
}
