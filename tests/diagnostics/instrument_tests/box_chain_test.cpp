#include "diagnostics/instrument_tests/boxes/test_box_chain.h"
#include "platform/settings.h"
#include "sim/serial/test_boxes.h"

#include <gtest/gtest.h>

namespace {

constexpr int kPortIndex = 3; // COM4

// A chain on a pseudo-terminal, and what the controller's side of it told the operator.
struct Chain {
    explicit Chain(sim::TestBoxes::Options options) : boxes(std::move(options)) { boxes.Wire(kPortIndex + 1); }

    BoxReports Reports()
    {
        return {.fail = [this](std::string_view box, std::string_view) { failures.emplace_back(box); },
                .status = [this](std::string_view text) { statuses.emplace_back(text); },
                .log = [](std::string_view) {},
                .ask = [](std::string_view) { return true; }};
    }

    bool FailedWith(std::string_view text) const
    {
        for (const auto& failure : failures)
            if (failure.find(text) != std::string::npos)
                return true;
        return false;
    }

    sim::TestBoxes boxes;
    std::vector<std::string> failures;
    std::vector<std::string> statuses;
};

// The rates tried, in order, from the status texts.
std::vector<int> ProbedRates(const std::vector<std::string>& statuses)
{
    std::vector<int> rates;
    for (const auto& status : statuses)
        if (status.starts_with("Communicating"))
            rates.push_back(std::atoi(status.c_str() + status.find("in ") + 3));
    return rates;
}

TestBoxChain::ChannelFlags Odd(int channels)
{
    TestBoxChain::ChannelFlags flags;
    for (int channel = 0; channel < channels; channel += 2)
        flags[channel] = true;
    return flags;
}

TEST(TestBoxChain, TwoBoxesAtTheirOwnRateAreFoundNumberedDrivenAndGivenBackToProduction)
{
    Chain chain({.boxes = 2, .baudRate = 2400});
    TestBoxChain boxes(kPortIndex, chain.Reports());
    std::vector<bool> untested(144, false);
    ASSERT_TRUE(boxes.Init(144, untested)) << (chain.failures.empty() ? "" : chain.failures.front());

    // 9600 and 4800 heard nothing; 2400 is the first rate tried at which the boxes answer.
    EXPECT_EQ(ProbedRates(chain.statuses), (std::vector{9600, 4800, 2400}));
    EXPECT_EQ(chain.boxes.State(0).id, 1);
    EXPECT_EQ(chain.boxes.State(1).id, 2);
    EXPECT_EQ(chain.boxes.State(0).prod, 0);
    EXPECT_EQ(chain.boxes.State(1).prod, 0);

    const TestSystemLayout& layout = boxes.Layout();
    ASSERT_EQ(layout.systems.size(), 2U);
    EXPECT_EQ(layout.groupsPerBox, 11);
    EXPECT_EQ(layout.systems[0].version, "1.40");
    EXPECT_EQ(layout.systems[0].firstChannel, 1);
    EXPECT_EQ(layout.systems[1].firstChannel, 133);
    EXPECT_EQ(layout.systems[0].testedChannels, 132);
    EXPECT_EQ(layout.systems[1].testedChannels, 12);
    EXPECT_EQ(layout.largestSystemChannels, 132);

    // DIFF ODD: the odd line of each of the first box's eleven groups, and of the second box's one group.
    ASSERT_TRUE(boxes.SetDrive(0, Odd(144)));
    EXPECT_EQ(chain.boxes.State(0).drive, 0x155555U);
    EXPECT_EQ(chain.boxes.State(1).drive, 0x1U);
    EXPECT_EQ(chain.boxes.State(1).mode, 0);

    std::string line;
    ASSERT_TRUE(boxes.SetSine("30.27", "0.1", line));
    EXPECT_EQ(line, "SIGNAL_TYPE SINE 30.27 0.1 50.000000 132\n");
    EXPECT_TRUE(boxes.Stabilize(3, 2, true, 10s, {}));
    // The chain is left reaching its last box; a noise record switches off every box's oscillator all the same.
    boxes.SwitchOscillatorsOff();
    EXPECT_EQ(chain.boxes.State(0).oscillator, 0);
    EXPECT_EQ(chain.boxes.State(1).oscillator, 0);

    boxes.SetProductionMode();
    EXPECT_TRUE(chain.failures.empty()) << chain.failures.front();
    for (int box = 0; box < 2; ++box) {
        EXPECT_EQ(chain.boxes.State(box).prod, 1) << box;
        EXPECT_EQ(chain.boxes.State(box).id, 0xFF) << box;
        EXPECT_TRUE(chain.boxes.State(box).pass) << box;
    }
    EXPECT_FALSE(boxes.InUse());
}

TEST(TestBoxChain, NoBoxAtAnyRateIsToldAfterTheSlowestRate)
{
    Chain chain({.boxes = 1});
    chain.boxes.SetFault(sim::TestBoxes::Fault::Silent);
    TestBoxChain boxes(kPortIndex, chain.Reports());
    std::vector<bool> untested(24, false);
    EXPECT_FALSE(boxes.Init(24, untested));
    EXPECT_TRUE(chain.FailedWith("UNABLE TO FIND TEST SYSTEM"));
    EXPECT_EQ(ProbedRates(chain.statuses), (std::vector{9600, 4800, 2400, 1200, 600, 300}));
    EXPECT_FALSE(boxes.InUse());
}

// A box that goes wrong in the middle of a run fails the step that met it, and is given back to production mode all the
// same once it answers again.
TEST(TestBoxChain, AFaultFailsTheStepAndProductionModeFollows)
{
    using Fault = sim::TestBoxes::Fault;
    struct Case {
        Fault fault;
        std::string_view failure;
    };
    for (const auto& [fault, failure] :
         {Case{Fault::Inconsistent, "INCONSISTENT RESPONSES FROM TEST SYSTEM"},
          Case{Fault::NeverSettles, "TEST OSCILLATOR 1 UNABLE TO STABILIZE, REQUIRES ADJUSTMENT"},
          Case{Fault::Silent, "TEST SYSTEM NOT RESPONDING"}}) {
        SCOPED_TRACE(std::string(failure));
        Chain chain({.boxes = 1, .baudRate = 9600, .rackMount = false});
        TestBoxChain boxes(kPortIndex, chain.Reports());
        std::vector<bool> untested(60, false);
        ASSERT_TRUE(boxes.Init(60, untested));
        EXPECT_EQ(boxes.Layout().groupsPerBox, 5);

        chain.boxes.SetFault(fault);
        std::string line;
        const bool set = boxes.SetSine("10", "0.5", line) && boxes.Stabilize(3, 2, true, 1500ms, {});
        EXPECT_FALSE(set);
        EXPECT_TRUE(chain.FailedWith(failure));
        EXPECT_TRUE(boxes.InUse());

        chain.boxes.SetFault(Fault::None);
        boxes.SetProductionMode();
        EXPECT_EQ(chain.boxes.State(0).prod, 1);
        EXPECT_EQ(chain.boxes.State(0).id, 0xFF);
    }
}

} // namespace
