// The driver on libpcap and virtual Ethernet cards, against the simulator as a program of its own.

#include "platform/settings.h"
#include "support/boards/simulated_network.h"
#include "support/harness/tools.h"

#include <gmock/gmock.h>

using namespace testing;

namespace {

std::vector<std::string> BringUp(std::vector<std::string> prefix = {})
{
    prefix.insert(prefix.end(), {BuildFolder() / "bin/bring_up", BuildFolder() / "standin/firmware/Tarnix.exe", "3"});
    return prefix;
}

// ThreadSanitizer keeps a thread of its own in the program, which wakes ten times a second.
#if defined(__SANITIZE_THREAD__)
constexpr bool kIdleIsMeasurable = false;
#else
constexpr bool kIdleIsMeasurable = true;
#endif

void Play(const std::string& scenario)
{
    const SimulatedNetwork network("--boards 3");
    const ProgramRun run = RunProgram(
        network.Inside({"env", kIdleIsMeasurable ? "IDLE_IS_MEASURABLE=1" : "IDLE_IS_MEASURABLE=0", "/usr/bin/python3",
                        "-B", SourceFolder() / "tests/network/real_link/scenarios.py", scenario, BuildFolder()}));
    EXPECT_EQ(run.exitCode, 0) << run.output << run.errors;
}

TEST(RealLink, FindsTwoLinesAmongThreeCards)
{
    const SimulatedNetwork network("--line 4,r --line 1,1,1 --empty-card");
    const ProgramRun run = RunProgram(network.Inside(BringUp()));
    ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;
    EXPECT_THAT(run.output, HasSubstr("Found 3 Network Cards\n"));
    EXPECT_THAT(run.output, HasSubstr(R"(ACTIVE SYSTEM SUMMARY:
----------------------
Line 1 Is Connected To The Following Network Interface Card:
line1 (veth)  (Address: 02.51.56.01.00.01)
Line 1 Has 2 Brenlo(s)
Line 1 has 5 Boards (4 Acquisition Boards and 1 Repeater Boards)
Line 1 has 32 Channels

Line 2 Is Connected To The Following Network Interface Card:
line2 (veth)  (Address: 02.51.56.01.00.02)
Line 2 Has 3 Brenlo(s)
Line 2 has 3 Boards (3 Acquisition Boards and 0 Repeater Boards)
Line 2 has 24 Channels

Total System:
              Lines=2
              Brenlos=5
              Total Boards=8
              Acquisition Boards=7
              Repeater Boards=1
              Channels=56
)"));

    Settings stored;
    ASSERT_TRUE(stored.Load(SettingsFile()));
    EXPECT_EQ(stored.GetInt("", "NumQuarvelLines"), 2);
    EXPECT_EQ(stored.GetInt("", "MumChannels"), 56);
    EXPECT_EQ(stored.GetInt("Layout/QMLine1", "NumSlaves"), 4);
    EXPECT_EQ(stored.GetInt("Layout/QMLine1/Acq5", "Repeater"), 1);
    EXPECT_EQ(stored.GetText("Layout/QMLine2", "EtherDeviceName"), "line2");
    EXPECT_EQ(stored.GetBytes("Layout/QMLine2", "EtherAddress"), (Bytes{2, 0x51, 0x56, 1, 0, 2}));
}

TEST(RealLink, WithoutTheRightToRawSocketsTheOperatorIsToldHowToGetIt)
{
    const SimulatedNetwork network;
    const ProgramRun run = RunProgram(network.Inside(BringUp({"setpriv", "--bounding-set", "-net_raw"})));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.errors, HasSubstr("sudo setcap cap_net_raw+ep"));
}

TEST(RealLink, AnIndependentDecoderAcceptsEveryFrame)
{
    Play("wire");
}

TEST(RealLink, TheTraceOfOneBoardAndPortAgreesWithASeparateCapture)
{
    Play("traced");
}

TEST(RealLink, ComesUpAgainAfterBeingKilled)
{
    Play("killed");
}

TEST(RealLink, SleepsWhenIdleAndSurvivesBadFramesAndTheLossOfItsCard)
{
    Play("abused");
}

} // namespace
