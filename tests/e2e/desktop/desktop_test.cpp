#include "support/desktop/desktop.h"

#include "support/harness/test_home.h"
#include "support/harness/tools.h"

#include <QImage>
#include <QRect>
#include <csignal>
#include <fstream>
#include <gmock/gmock.h>
#include <latch>
#include <thread>

namespace {

// Counts the living processes that inherited the variable.
int ProcessesMarked(const std::string& variable)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream environment(entry.path() / "environ");
        for (std::string line; std::getline(environment, line, '\0');)
            count += line == variable;
    }
    return count;
}

TEST(Desktop, WorksAProgramByKeyboardWhileAnotherDesktopStaysApart)
{
    Desktop desktop;
    Desktop other;
    KeptProcess& program = desktop.Start({BuiltProgram("desktop_fixture")});
    KeptProcess& bystander = other.Start({BuiltProgram("desktop_fixture")});
    other.Activate("Fixture (1)");

    desktop.Activate("Fixture (1)");
    desktop.Type("100\n");
    desktop.Activate("Refusal");
    EXPECT_THAT(desktop.Captions(), testing::UnorderedElementsAre("Fixture (1)", "Refusal"));
    EXPECT_FALSE(other.HasWindow("Refusal"));
    // Wherever the window manager put the box, and however large the fonts made it, the screen shows it there.
    const QRect refusal = desktop.WindowRect("Refusal");
    ASSERT_FALSE(refusal.isEmpty());
    const auto showsDialog = [&] {
        const QImage screen = desktop.Screen();
        int lit = 0;
        for (int y = refusal.top(); y <= refusal.bottom(); ++y)
            for (int x = refusal.left(); x <= refusal.right(); ++x)
                lit += screen.pixelColor(x, y).lightness() > 0;
        return 2 * lit > refusal.width() * refusal.height();
    };
    EXPECT_TRUE(Eventually(showsDialog));
    EXPECT_EQ(QImage(desktop.Screenshot("desktop").c_str()).size(), QSize(1024, 768));

    desktop.Keys("Return");
    desktop.WaitUntilClosed("Refusal");
    desktop.Activate("Fixture (1)");
    desktop.Type("42");
    desktop.Keys("Tab space Return");
    EXPECT_EQ(program.WaitForExit(), 0);
    EXPECT_EQ(program.Output(), "framed true, cut to 20\n42 true in " + (TestHome() / "config").string() + "\n");

    EXPECT_EQ(bystander.ExitCode(), std::nullopt);
    other.Keys("Escape");
    EXPECT_EQ(bystander.WaitForExit(), 3);
}

// A test that has threads of its own may start programs and then more threads: under ThreadSanitizer a child that
// starts on the test's own memory would leave the test unable to start another.
TEST(Desktop, AProgramStartedBesideTheTestsThreadsLeavesItFreeToStartMore)
{
    std::latch started(1);
    std::jthread busy([&](std::stop_token stop) {
        started.count_down();
        while (!stop.stop_requested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    started.wait();
    KeptProcess program({"sh", "-c", "echo started"});
    EXPECT_EQ(program.WaitForExit(), 0);
    EXPECT_EQ(program.Output(), "started\n");
    bool ran = false;
    std::thread([&] { ran = true; }).join();
    EXPECT_TRUE(ran);
}

// The test that the next one kills. It leaves a detached process that ignores a polite request.
TEST(Desktop, DISABLED_Victim)
{
    Desktop desktop;
    desktop.Start({"setsid", "--fork", "sh", "-c", "trap '' TERM; sleep 600"});
    desktop.Start({BuiltProgram("desktop_fixture")});
    desktop.WaitForWindow("Fixture");
    std::printf("running\n");
    std::fflush(stdout);
    desktop.WaitUntilClosed("Fixture");
}

TEST(Desktop, AKilledTestLeavesNoProcessBehind)
{
    // The victim's own keeper does not carry the mark, and ends nothing until this test does.
    const std::string mark = "DESKTOP_TEST_MARK=" + TestHome().string();
    KeptProcess victim({"env", mark, "TMPDIR=" + TestHome().string(), std::filesystem::read_symlink("/proc/self/exe"),
                        "--gtest_also_run_disabled_tests", "--gtest_filter=*Victim"});
    ASSERT_TRUE(Eventually([&] { return victim.Output().ends_with("running\n"); }, std::chrono::seconds(90)))
        << victim.Output();
    EXPECT_GE(ProcessesMarked(mark), 9);

    victim.Signal(SIGKILL);
    EXPECT_EQ(victim.WaitForExit(), 128 + SIGKILL);
    EXPECT_TRUE(Eventually([&] { return ProcessesMarked(mark) == 0; }));
}

} // namespace
