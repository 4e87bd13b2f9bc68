// A line cut while the operator answers questions: what the program opens by itself waits for the answers, and what
// the questions tell names the line.

#include "network/protocol/vq_commands.h"
#include "support/controller/controller_session.h"
#include "support/harness/tools.h"

#include <gmock/gmock.h>

#include <fmt/format.h>

using namespace std::chrono_literals;

namespace {

// The status polls that a board has been asked.
int StatusPolls(SimulatedNetwork& network, int line, int board)
{
    const VqCommand& poll = VQ_STATUS_GET_EXTENDED_INFO_CMD;
    return std::stoi(
        network.Command(fmt::format("count {} {} {} {}", line, board, static_cast<int>(poll.group), poll.sub)));
}

std::string ActiveCaption(Desktop& desktop)
{
    std::string caption = desktop.Xdotool({"getactivewindow", "getwindowname"});
    while (!caption.empty() && caption.back() == '\n')
        caption.pop_back();
    return caption;
}

} // namespace

// With a line cut the status polling opens the board status again and again. While the operator answers a modal
// dialog or box it waits, and the box keeps the focus; the boxes of a test that the cut line stops name the line.
TEST(CutLine, TheStatusWaitsForTheQuestionsAndTheStoppedTestNamesTheLine)
{
    SimulatedNetwork network("--lines 2 --boards 3 --test-boards --instant");
    Desktop desktop;
    Controller controller(desktop, network);
    KeptProcess& running = controller.Start();
    controller.CreateSurvey();

    network.Command("cut 2");
    desktop.Activate("Acquisition Board Status");
    desktop.Keys("Escape");
    desktop.WaitUntilClosed("Acquisition Board Status");
    desktop.Activate("QV_Survey.0000.log");
    desktop.Keys("ctrl+alt+t");
    desktop.Activate("Select Test Script");
    // Two more failed polls, each of which asks for the board status again.
    const int polls = StatusPolls(network, 1, 1);
    ASSERT_TRUE(Eventually([&] { return StatusPolls(network, 1, 1) >= polls + 3; }, 60s));
    desktop.Screenshot("status_beneath_test_selection");
    EXPECT_FALSE(desktop.HasWindow("Acquisition Board Status"));
    EXPECT_EQ(ActiveCaption(desktop), "Select Test Script");

    // The internal script: its first setting finds line 2 silent, and each box is answered as it comes. A failure is
    // logged once its box has been answered, the restore of the frozen channels last.
    const std::size_t from = SurveyLog().size();
    desktop.Keys("Down Return");
    const std::string last = "CANNOT SET FREEZE CHANNEL BACK ON SEISMOGRAPH(S)\n";
    const auto ended = [&] { return SurveyLog().find(last, from) != std::string::npos; };
    std::string box;
    for (;;) {
        // The next box, or the end: the last box's line may come a moment after its answer.
        const auto anotherBox = [&] {
            const std::string boxes = desktop.Xdotool({"search", "--onlyvisible", "--name", "^QV$"});
            return !boxes.empty() && (box.empty() || boxes.find(box) == std::string::npos);
        };
        ASSERT_TRUE(Eventually([&] { return ended() || anotherBox(); }, 60s)) << SurveyLog().substr(from);
        if (ended())
            break;
        box = ActivateNextExactly(desktop, "QV", box, 60s);
        desktop.Keys("Return");
    }

    // Every setting that failed names the line.
    const std::string log = SurveyLog().substr(from);
    int named = 0;
    for (std::size_t at = log.find("CANNOT SET"); at != std::string::npos; at = log.find("CANNOT SET", at + 1)) {
        const std::size_t end = log.find('\n', at);
        EXPECT_EQ(log.substr(end + 1, log.find('\n', end + 1) - end - 1), "*** NO ANSWER FROM LINE 2")
            << log.substr(at, end - at);
        ++named;
    }
    EXPECT_GE(named, 5) << log;

    // Once the boxes are answered the status comes, and closes.
    network.Command("mend 2");
    desktop.Activate("Acquisition Board Status");
    desktop.Screenshot("status_after_the_questions");
    desktop.Keys("Escape");
    desktop.WaitUntilClosed("Acquisition Board Status");
    controller.Close(running);
}
