#include "platform/file.h"
#include "platform/process.h"
#include "support/harness/test_home.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace fs = std::filesystem;

TEST(ChildProcess, RunsInItsFolderWithItsEnvironmentAndGivesItsExitCode)
{
    const fs::path folder = TestHome() / "a folder";
    fs::create_directories(folder);
    std::optional<ChildProcess> child =
        ChildProcess::Start("/bin/sh", {.arguments = {"-c", "pwd > where; echo \"$GIVEN\" >> where; exit 3"},
                                        .folder = folder,
                                        .environment = {{"GIVEN", "a value"}}});
    ASSERT_TRUE(child);
    EXPECT_EQ(child->Wait(10s), ChildProcess::Outcome::Ended);
    EXPECT_EQ(child->ExitCode(), 3);
    EXPECT_EQ(ReadTextFile(folder / "where"), fs::canonical(folder).string() + "\na value\n");

    EXPECT_FALSE(ChildProcess::Start(TestHome() / "no such program", {}));
}

TEST(ChildProcess, WaitsNoLongerThanItsLimitOrItsWakeUpAndEndsWhatRunsOn)
{
    std::optional<ChildProcess> child = ChildProcess::Start("/bin/sleep", {.arguments = {"600"}});
    ASSERT_TRUE(child);
    const int pid = child->Id();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(child->Wait(100ms), ChildProcess::Outcome::TimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);

    WakeUp wakeUp;
    std::jthread waker([&wakeUp] {
        std::this_thread::sleep_for(50ms);
        wakeUp.Raise();
    });
    EXPECT_EQ(child->Wait(kForever, &wakeUp), ChildProcess::Outcome::Woken);
    EXPECT_FALSE(child->HasEnded());

    child->End();
    EXPECT_TRUE(child->HasEnded());
    EXPECT_EQ(child->ExitCode(), -1);
    // Reaped: the number is nobody's of ours any more.
    EXPECT_NE(kill(pid, 0), 0);

    // One that is dropped while it runs goes with it.
    std::optional<ChildProcess> dropped = ChildProcess::Start("/bin/sleep", {.arguments = {"600"}});
    ASSERT_TRUE(dropped);
    const int droppedPid = dropped->Id();
    dropped.reset();
    EXPECT_NE(kill(droppedPid, 0), 0);
}

// The desktop's session bus is used where there is one, named or in the runtime folder; without one, the D-Bus library
// is told that there is none, so that it does not start one.
TEST(SessionBus, TheDesktopsIsUsedAndNoneIsStarted)
{
    const fs::path runtime = TestHome() / "runtime";
    fs::create_directories(runtime);
    const char* before = std::getenv("XDG_RUNTIME_DIR");
    const std::optional<std::string> runtimeBefore = before ? std::optional<std::string>(before) : std::nullopt;
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const auto busAfterwards = [](const char* given) {
        if (given)
            setenv("DBUS_SESSION_BUS_ADDRESS", given, 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        UseOnlyTheDesktopsSessionBus();
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        return std::string(address ? address : "(none)");
    };
    EXPECT_EQ(busAfterwards("unix:path=/run/user/1000/bus"), "unix:path=/run/user/1000/bus");
    EXPECT_EQ(busAfterwards(nullptr), "disabled:");
    std::ofstream(runtime / "bus").put('\n');
    EXPECT_EQ(busAfterwards(nullptr), "(none)");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (runtimeBefore)
        setenv("XDG_RUNTIME_DIR", runtimeBefore->c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}
