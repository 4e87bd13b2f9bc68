#include "box_run_fixture.h"

using testing::Contains;
using testing::HasSubstr;

namespace {

constexpr std::string_view kBoxScript = "Test box checks\n"
                                        "TEST 1 GAIN OF ODD CHANNELS\n"
                                        "DEBUG 0 0\n"
                                        "ACQ_PARMS 250 0.128 0 FILTER_OUT FILTER_OUT 24\n"
                                        "ACTIVE_CHANNELS ALL\n"
                                        "SIGNAL_TYPE SINE 30.27 0.1\n"
                                        "DRIVE DIFF ODD\n"
                                        "FILE 3\n"
                                        "ANALYSIS GAIN\n";

TEST_F(BoxRunTest, AScriptDrivesTheOddLinesTriggersThroughTheBoxAndGivesItBackToProduction)
{
    auto driver = MakeBoxDriver(std::string(kBoxScript));
    ASSERT_TRUE(driver->RunScript()) << (frame.Boxes().empty() ? "" : frame.Boxes().front());
    EXPECT_EQ(triggers, 1);
    EXPECT_EQ(host.shots, 0) << "the box triggers, not a manual shot";
    EXPECT_EQ(boxes.State(0).id, 1);
    EXPECT_EQ(boxes.State(0).prod, 0);
    // Two groups of 12 hold the 24 channels; their odd lines are driven.
    EXPECT_EQ(boxes.State(0).drive, 0x5U);
    EXPECT_EQ(boxes.State(0).frequency, "30.27");
    EXPECT_THAT(AnalysisScript(), HasSubstr("SETUP 24 1 24\n"));
    EXPECT_THAT(AnalysisScript(), HasSubstr("SIGNAL_TYPE SINE 30.27 0.1 50.000000 24\n"));
    EXPECT_THAT(AnalysisScript(), HasSubstr("DRIVE DIFF ODD\nFILE 3\nANALYSIS GAIN\n"));
    EXPECT_EQ(driver->TestSystems().systems.size(), 1U);

    driver->EndTest();
    EXPECT_EQ(boxes.State(0).prod, 1);
    EXPECT_EQ(boxes.State(0).id, 0xFF);
    EXPECT_TRUE(std::filesystem::exists(TestHome() / "script.tst"));
}

// The boxes stop answering consistently just before the drive is set: the run stops there, takes no record, and the
// end gives the boxes back to production mode.
TEST_F(BoxRunTest, AFailedDriveSettingStopsTheRunAndTheEndStillRestoresProductionMode)
{
    host.boards.activeChannels = [this] {
        boxes.SetFault(sim::TestBoxes::Fault::Inconsistent);
        return Modes(*host.live.Snapshot());
    };
    const std::string script = "Checks\nTEST 1 GAIN\nDEBUG 0 0\nACTIVE_CHANNELS ALL\nDRIVE DIFF ODD\nANALYSIS GAIN\n";
    auto driver = MakeBoxDriver(script);
    EXPECT_FALSE(driver->RunScript());
    EXPECT_THAT(frame.Boxes(), Contains(HasSubstr("INCONSISTENT RESPONSES FROM TEST SYSTEM (DMOD?")));
    EXPECT_EQ(triggers, 0);

    boxes.SetFault(sim::TestBoxes::Fault::None);
    driver->EndTest();
    EXPECT_EQ(boxes.State(0).prod, 1);
    EXPECT_EQ(boxes.State(0).id, 0xFF);
    EXPECT_TRUE(std::filesystem::exists(TestHome() / "script.tst"));
}

} // namespace
