#include "survey/frame/status_panes.h"

#include <gtest/gtest.h>

namespace {

using enum NoiseMonitorState;
using Settle = std::optional<std::pair<NoiseMonitorState, NoiseMonitorState>>;

Settle SettleOf(const AcquisitionPane& pane)
{
    if (!pane.settle)
        return std::nullopt;
    return std::pair{pane.settle->from, pane.settle->to};
}

} // namespace

// Between shots the pane tells the arming, and gives the noise monitor its state; during one, what is being done,
// the most telling first.
TEST(AcquisitionPane, FollowsTheNoiseMonitorAndTheArmingAndNamesTheFirstThingThatIsBeingDone)
{
    struct Case {
        AcquisitionActivity activity;
        bool armed;
        std::optional<std::string> text;
        StatusColour colour;
        Settle settle;
        bool stopLoops;
    };
    constexpr auto kBusy = static_cast<NoiseMonitorState>(5);
    const auto doing = [](NoiseMonitorState state, bool receivingPilot, bool sendingPilot, bool processing,
                          bool sending) {
        return AcquisitionActivity{state, receivingPilot, sendingPilot, processing, sending};
    };
    const Case cases[] = {
        {{Idle}, true, "ARMED", StatusColour::Green, std::pair{Idle, Armed}, true},
        {{Idle}, false, "DISARMED", StatusColour::Red, std::pair{Idle, Disarmed}, true},
        {doing(Idle, true, true, true, true), true, "ARMED", StatusColour::Green, std::pair{Idle, Armed}, true},
        {{Disarmed}, true, "ARMED", StatusColour::Green, std::pair{Disarmed, Armed}, false},
        {{Disarmed}, false, "DISARMED", StatusColour::Red, std::nullopt, false},
        {{Armed}, true, "ARMED", StatusColour::Green, std::nullopt, false},
        {{Armed}, false, "DISARMED", StatusColour::Red, std::pair{Armed, Disarmed}, false},
        {doing(Triggered, true, true, true, true), true, "RECEIVING PILOT", StatusColour::Yellow, {}, false},
        {doing(Acquiring, false, true, true, true), true, "SENDING PILOT", StatusColour::Yellow, {}, false},
        {doing(Acquiring, false, false, true, true), false, "PROCESSING DATA", StatusColour::Yellow, {}, false},
        {doing(Triggered, false, false, false, true), true, "SENDING DATA", StatusColour::Yellow, {}, false},
        {{Triggered}, true, "ACQUIRE", StatusColour::Yellow, {}, false},
        {{Acquiring}, false, "BUSY", StatusColour::Yellow, {}, false},
        {doing(kBusy, false, false, true, false), true, "PROCESSING DATA", StatusColour::Yellow, {}, false},
        // A further busy state with nothing under way leaves the pane and the colour as they were.
        {{kBusy}, true, std::nullopt, StatusColour::Red, {}, false},
    };
    for (const Case& c : cases) {
        const AcquisitionPane pane = ComposeAcquisitionPane(c.activity, c.armed);
        const std::string what = "state " + std::to_string(static_cast<int>(c.activity.state)) +
                                 (c.armed ? " armed " : " disarmed ") + c.text.value_or("(unchanged)");
        EXPECT_EQ(pane.text, c.text) << what;
        if (c.text) {
            EXPECT_EQ(pane.colour, c.colour) << what;
        }
        EXPECT_EQ(SettleOf(pane), c.settle) << what;
        EXPECT_EQ(pane.stopLoops, c.stopLoops) << what;
    }
}
