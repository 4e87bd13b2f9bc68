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
    // Once the script has run through, the boxes are back in production mode before the analysis starts.
    EXPECT_EQ(boxes.State(0).prod, 1);
    EXPECT_EQ(boxes.State(0).id, 0xFF);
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

// The boards' record may come long after the boxes took the trigger: the boxes answer meanwhile, and the run waits for
// the record and takes it.
TEST_F(BoxRunTest, ARecordThatComesLateIsTaken)
{
    onTrigger = [] { std::this_thread::sleep_for(1500ms); };
    auto driver = MakeBoxDriver(std::string(kBoxScript));
    ASSERT_TRUE(driver->RunScript()) << testing::PrintToString(frame.Boxes());
    EXPECT_EQ(triggers, 1);
    driver->EndTest();
}

// A drive that ends in TERM terminates, on the boards, the channels of the first box that it leaves undriven; any
// other drive terminates none. The run's end gives the boards back the word that they keep.
TEST_F(BoxRunTest, ADriveEndingInTermTerminatesTheUndrivenChannelsOfTheFirstBox)
{
    const std::string script = "Checks\nTEST 1 RELAYS\nDRIVE DIFF ALL TERM\nDRIVE DIFF ODD TERM\n"
                               "DRIVE DIFF ALL 1-12 TERM\nDRIVE COMMON EVEN 1-4 TERM\nDRIVE DIFF ODD\n";
    auto driver = MakeBoxDriver(script);
    ASSERT_TRUE(driver->RunScript()) << (frame.Boxes().empty() ? "" : frame.Boxes().front());
    // The 24 channels of the spread are the first box's.
    EXPECT_THAT(host.boards.relayWords, testing::ElementsAre(0U, 0xAAAAAAU, 0xFFF000U, 0xFFFFF5U, 0U));
    driver->EndTest();
    const std::vector<std::string> calls = host.boards.Calls();
    const auto restored = std::ranges::find(calls, "RestoreTestRelay");
    ASSERT_NE(restored, calls.end());
    EXPECT_EQ(std::find(restored, calls.end(), "SetTestRelay"), calls.end());
}

// Boards that refuse the relay word stop the run at that drive, before the boxes are set to it or a record is taken.
TEST_F(BoxRunTest, ARefusedRelayWordStopsTheRun)
{
    host.boards.failing = {"SetTestRelay"};
    const std::string script = "Checks\nTEST 1 GAIN\nDEBUG 0 0\nDRIVE DIFF ODD TERM\nANALYSIS GAIN\n";
    auto driver = MakeBoxDriver(script);
    EXPECT_FALSE(driver->RunScript());
    EXPECT_THAT(frame.Boxes(), testing::ElementsAre("TEST ABORTED: CANNOT SET TEST RELAYS ON SEISMOGRAPH(S)"));
    EXPECT_EQ(boxes.State(0).drive, 0U);
    EXPECT_EQ(triggers, 0);
    driver->EndTest();
    EXPECT_EQ(boxes.State(0).prod, 1);
}

// The run has the serial ports to itself from the search for the boxes to its end, which gives them back once. The
// event trigger that finds its port taken afterwards is switched off, with a word to the operator.
TEST_F(BoxRunTest, TheSerialPortsAreTakenForTheRunAndGivenBackOnce)
{
    host.ChangeParams([](CParams& params) { params.m_triggerMode = TriggerMode::AdvancedSelf; });
    host.portsNotReopened = {.eventTrigger = true};
    auto driver = MakeBoxDriver("Checks\nTEST 1 DRIVE\nDRIVE DIFF ODD\n");
    ASSERT_TRUE(driver->RunScript());
    EXPECT_EQ(host.portsTaken, 1);
    EXPECT_EQ(host.portsGivenBack, 0);
    driver->EndTest();
    driver->EndTest();
    EXPECT_EQ(host.portsGivenBack, 1);
    EXPECT_THAT(frame.Boxes(), testing::ElementsAre("TEST ABORTED: UNABLE TO REOPEN COMMUNICATION PORT \nFOR EVENT "
                                                    "TRIGGER SERIAL OUTPUT"));
    EXPECT_EQ(host.live.Snapshot()->m_triggerMode, TriggerMode::Standard);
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
