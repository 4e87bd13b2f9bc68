#include "support/boards/simulated_network.h"
#include "support/harness/tools.h"

#include <gmock/gmock.h>

namespace {

std::string Batteries(const SimulatedNetwork& network, const char* card, const char* boards)
{
    const std::string script = SourceFolder() / "tests/sim/boards/ask_boards.py";
    const ProgramRun run = RunProgram(network.Inside({"/usr/bin/python3", script, card, boards}));
    return run.output + run.errors;
}

} // namespace

TEST(Program, ServesOneControllerAfterAnotherAndOutlivesADeletedCard)
{
    const SimulatedNetwork network("--line 2,r --line 1 --empty-card");
    EXPECT_EQ(Batteries(network, "line1", "3"), "12.60 12.60 12.60\n");
    network.Command("set 1 2 battery 9.09");
    EXPECT_EQ(Batteries(network, "line1", "3"), "12.60 9.09 12.60\n");
    EXPECT_EQ(network.Command("count 1 3 6 1000"), "2");
    EXPECT_THROW(network.Command("set 1 4 battery 9"), std::runtime_error);

    EXPECT_EQ(RunProgram(network.Inside({"/bin/ip", "link", "delete", "line1"})).exitCode, 0);
    EXPECT_EQ(Batteries(network, "line2", "1"), "12.60\n");
}

TEST(Program, EndsWithTheCommandEvenWhenThatIsKilled)
{
    const ProgramRun run =
        RunProgram({"env", "BOARDSIM=" + (BuildFolder() / "bin/boardsim").string(), SourceFolder() / "sim/with-boards",
                    "--", "sh", "-c", "test -S $BOARDSIM_CONTROL && printf $BOARDSIM_CONTROL && kill -9 $$"});
    ASSERT_THAT(run.output, testing::HasSubstr("boardsim.")) << run.errors;
    EXPECT_TRUE(Eventually([&] { return !std::filesystem::exists(run.output); }));
}
