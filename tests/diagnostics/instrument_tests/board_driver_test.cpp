#include "core/files/folders.h"
#include "platform/drives.h"
#include "platform/file.h"
#include "run_fixture.h"

#include <sys/stat.h>

#include <functional>

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

constexpr std::string_view kSineScript = "Oscillator board checks\r\n"
                                         "TEST 1 GAIN OF EVEN CHANNELS\r\n"
                                         "INTERNAL\r\n"
                                         "DEBUG 0 0\r\n"
                                         "ACQ_PARMS 250 0.512 0 FILTER_OUT FILTER_OUT 24\r\n"
                                         "ACTIVE_CHANNELS ALL 1-4,7\r\n"
                                         "DRIVE IN EVEN\r\n"
                                         "\r\n"
                                         "SIGNAL_TYPE SINE 30.2734375 100 0 100 200\r\n"
                                         "FILE 7\r\n"
                                         "ANALYSIS GAIN\r\n"
                                         "ANALYSIS DO_FFT\r\n";

std::string Script(std::string_view activeChannels)
{
    return "Channels\nTEST 1\nINTERNAL\nDEBUG 0 0\nACQ_PARMS 250 0.128 0 FILTER_OUT FILTER_OUT 24\nACTIVE_CHANNELS " +
           std::string(activeChannels) + "\nFILE 1\nANALYSIS NOISE\n";
}

} // namespace

TEST_F(RunTest, AnInternalScriptDrivesTheOscillatorsAndWritesTheAnalysisScript)
{
    const CParams before = host.live.Live();
    auto driver = MakeDriver(WriteScript(std::string(kSineScript)));
    ASSERT_TRUE(driver->RunScript());
    EXPECT_FALSE(driver->IsAborted());

    // CR LF lines read as LF ones; the empty line and the skipped ones add nothing. The cable set's substitution
    // has made the comma a blank.
    EXPECT_EQ(AnalysisScript(), "Oscillator board checks\n"
                                "SETUP 24 0 8\n"
                                "TEST 1 GAIN OF EVEN CHANNELS\n"
                                "DEBUG 0 0\n"
                                "ACQ_PARMS 250 0.512 0 FILTER_OUT FILTER_OUT 24\n"
                                "ACTIVE_CHANNELS ALL 1-4 7\n"
                                "DRIVE IN EVEN\n"
                                "SIGNAL_TYPE SINE 30.273438 100.000000 0.000000 8\n"
                                "FILE 7\n"
                                "ANALYSIS GAIN\n"
                                "ANALYSIS DO_FFT\n");
    EXPECT_EQ(host.shots, 1) << "the DO_FFT analysis reads the GAIN record";
    EXPECT_THAT(host.boards.activeSent, Contains("DDDD..D................."));
    EXPECT_EQ(host.live.Snapshot()->m_nNextFileNum, 7);

    // The record starts without the signal; it is on from 100 ms after the timer's step to 200 ms later.
    const std::vector<SentBlock> blocks = host.boards.Blocks();
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_FALSE(blocks[0].msAfterTrigger);
    EXPECT_EQ(blocks[0].block.signalType, TestBoardBlock::kNone);
    EXPECT_EQ(blocks[0].block.driveMask, 170);
    EXPECT_EQ(blocks[0].block.inputMask, 255);
    EXPECT_EQ(blocks[1].block.signalType, TestBoardBlock::kSine);
    EXPECT_FLOAT_EQ(blocks[1].block.amplitude, 0.1f);
    EXPECT_FLOAT_EQ(blocks[1].block.frequency, 30.2734375f);
    EXPECT_EQ(blocks[2].block.signalType, TestBoardBlock::kNone);
    ASSERT_TRUE(blocks[1].msAfterTrigger && blocks[2].msAfterTrigger);
    EXPECT_GE(*blocks[1].msAfterTrigger, 101);
    EXPECT_GE(*blocks[2].msAfterTrigger, 301);
    EXPECT_LT(*blocks[2].msAfterTrigger, 301 + 20 * 20) << "within a few real milliseconds, at twenty times the speed";
    EXPECT_THAT(frame.LogLines(), Contains("!!! DATA ACQUISITION COMPLETE !!!\n"));
    EXPECT_THAT(host.storage, ElementsAre(CTestDriver::TestResultsFolder()));

    // The end of the run clears the boards' block and gives the survey's settings back.
    driver->EndTest();
    driver->EndTest();
    const std::vector<SentBlock> after = host.boards.Blocks();
    ASSERT_EQ(after.size(), 4u) << "a second end changes nothing";
    EXPECT_EQ(after.back().block, TestBoardBlock{});
    const CParams& restored = *host.live.Snapshot();
    EXPECT_EQ(Modes(restored), Modes(before));
    EXPECT_EQ(restored.m_nNextFileNum, before.m_nNextFileNum);
    EXPECT_EQ(restored.m_nSRateNdx, before.m_nSRateNdx);
    EXPECT_EQ(restored.m_nRecordLen, before.m_nRecordLen);
    EXPECT_EQ(restored.m_DiskPath, before.m_DiskPath);
    EXPECT_EQ(restored.m_nClateMode, before.m_nClateMode);
    EXPECT_EQ(restored.m_iGainNdx, before.m_iGainNdx);
    EXPECT_TRUE(restored.m_bDoSegYReelHeader.Get());
    EXPECT_EQ(host.storage.back(), before.m_DiskPath);
}

// The analysis script takes its name afresh: a link left under it, to the survey's parameters or to any other file,
// is replaced and never written through, and a FIFO under it is not waited on for a reader.
TEST_F(RunTest, TheAnalysisScriptWritesThroughNoLinkUnderItsName)
{
    namespace fs = std::filesystem;
    const fs::path name =
        ResolvePath(MakeFolderFilePath(CTestDriver::TestResultsFolder(), CTestDriver::kAnalysisScriptName));
    const fs::path kept = name.parent_path().parent_path() / "QV_Survey.prm";
    const std::string_view parameters = "[Survey]\nLine=7\n";
    const std::pair<std::string_view, std::function<void()>> cases[] = {
        {"a symbolic link", [&] { fs::create_symlink("../QV_Survey.prm", name); }},
        {"a hard link", [&] { fs::create_hard_link(kept, name); }},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(name.c_str(), 0600), 0); }},
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        fs::create_directories(name.parent_path());
        fs::remove(name);
        ASSERT_TRUE(WriteWholeFile(kept, AsBytes(parameters)));
        make();
        auto driver = MakeDriver(WriteScript(std::string(kSineScript)));
        ASSERT_TRUE(driver->RunScript());
        EXPECT_EQ(ReadTextFile(kept), parameters);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name)));
        EXPECT_THAT(AnalysisScript(), testing::StartsWith("Oscillator board checks\nSETUP "));
    }
}

TEST_F(RunTest, EveryRangeOfAChannelListCountsAndAChannelOutsideTheSystemStopsTheRun)
{
    struct Case {
        std::string_view list;
        std::optional<std::string_view> modes; // none: the run stops
    };
    const Case cases[] = {
        {"ALL 1-4,7", "DDDD..D................."},
        {"ALL 1-4 7", "DDDD..D................."},
        {"EVEN", ".D.D.D.D.D.D.D.D.D.D.D.D"},
        {"ALL 20-2000", "...................DDDDD"},
        {"ALL 0", std::nullopt},
        {"ALL 1100", std::nullopt},
    };
    for (const Case& test : cases) {
        host.boards.activeSent.clear();
        frame.Clear();
        auto driver = MakeDriver(WriteScript(Script(test.list)));
        EXPECT_EQ(driver->RunScript(), test.modes.has_value()) << test.list;
        if (test.modes)
            EXPECT_THAT(host.boards.activeSent, Contains(std::string(*test.modes))) << test.list;
        else
            EXPECT_THAT(frame.LogLines(), Contains("*** INVALID SET ACTIVE CHANNELS PARAMETER IN TEST SCRIPT FILE\n"))
                << test.list;
        driver->EndTest();
    }
}

TEST_F(RunTest, ABlockTheBoardsRefuseStopsTheRunAndTheEndStillClearsThem)
{
    host.boards.blocksRefusedFrom = 0;
    auto driver = MakeDriver(WriteScript(std::string(kSineScript)));
    EXPECT_FALSE(driver->RunScript());
    EXPECT_EQ(host.shots, 0) << "no record is taken with the wrong signal";
    EXPECT_THAT(frame.Boxes(), Contains("TEST ABORTED: UNABLE TO SET TEST BOARD PARAMETERS ON SEISMOGRAPH(S)"));
    host.boards.blocksRefusedFrom = -1;
    driver->EndTest();
    EXPECT_EQ(host.boards.Blocks().back().block, TestBoardBlock{});
}

// A line cut off stops the run at its first setting, and the box says which line, below the setting.
TEST_F(RunTest, ARefusedSettingNamesTheBoardsThatDidNotAnswer)
{
    host.boards.failing = {"SetAutoSave"};
    host.boards.unanswered = {"NO ANSWER FROM LINE 1 BOARDS 2, 3", "NO ANSWER FROM LINE 2"};
    auto driver = MakeDriver(WriteScript(std::string(kSineScript)));
    EXPECT_FALSE(driver->RunScript());
    EXPECT_EQ(host.shots, 0);
    EXPECT_THAT(frame.Boxes(), Contains("TEST ABORTED: CANNOT SET STACK LIMIT ON SEISMOGRAPH(S)\n"
                                        "NO ANSWER FROM LINE 1 BOARDS 2, 3\nNO ANSWER FROM LINE 2"));
    host.boards.failing.clear();
    host.boards.unanswered.clear();
    driver->EndTest();
}

TEST_F(RunTest, ATimedChangeTheBoardsRefuseStopsTheRun)
{
    host.boards.blocksRefusedFrom = 2;
    auto driver = MakeDriver(WriteScript(std::string(kSineScript)));
    EXPECT_FALSE(driver->RunScript());
    EXPECT_EQ(host.shots, 1);
    driver->EndTest();
}

// On a busy machine the thread of the changes may run late: here the boards' slow answer to the first change holds the
// second back past the record's end, so the record lacks it, and the run stops rather than judge it.
TEST_F(RunTest, ASignalChangeTheRecordEndedWithoutStopsTheRun)
{
    host.boards.onBlock = [](const TestBoardBlock& block, int, int) {
        if (block.signalType == TestBoardBlock::kSine)
            Clock::Sleep(1s);
    };
    auto driver = MakeDriver(WriteScript(std::string(kSineScript)));
    EXPECT_FALSE(driver->RunScript());
    EXPECT_EQ(host.shots, 1);
    EXPECT_THAT(frame.LogLines(), Contains("*** SIGNAL CHANGE NOT SENT WITHIN THE RECORD\n"));
    EXPECT_THAT(frame.LogLines(), Not(Contains("!!! DATA ACQUISITION COMPLETE !!!\n")));
    driver->EndTest();
}

TEST_F(RunTest, CancelDuringTheRecordEndsTheRunWithoutAnalysisAndNoChangeReachesTheBoardsAfterTheEnd)
{
    host.onShot = [this] { host.driver->AbortEvent().Set(); };
    host.recordsArrive = false;
    auto driver = MakeDriver(WriteScript(std::string(kSineScript)));
    EXPECT_TRUE(driver->RunScript());
    EXPECT_TRUE(driver->IsAborted());
    EXPECT_THAT(frame.LogLines(), Contains("!!! AUTO TEST ABORTED BY USER !!!\n"));
    EXPECT_THAT(frame.LogLines(), Not(Contains("!!! DATA ACQUISITION COMPLETE !!!\n")));
    driver->EndTest();
    const std::size_t sent = host.boards.Blocks().size();
    EXPECT_EQ(host.boards.Blocks().back().block, TestBoardBlock{});
    Clock::Sleep(400ms);
    EXPECT_EQ(host.boards.Blocks().size(), sent) << "the pending changes were cancelled";
}

TEST_F(RunTest, StepsRefuseMalformedLines)
{
    struct Case {
        std::string line;
        std::string_view log;
    };
    const Case cases[] = {
        {"ACQ_PARMS 300 0.128 0 FILTER_OUT FILTER_OUT", "*** INVALID SAMPLE RATE IN SCRIPT FILE\n"},
        {"ACQ_PARMS 250 0.75 0 FILTER_OUT FILTER_OUT",
         "*** INVALID RECORD LENGTH IN SCRIPT FILE - MUST BE POWER OF 2\n"},
        {"ACQ_PARMS 250 8.192 0 FILTER_OUT FILTER_OUT",
         "*** RECORD LENGTH 32768 IN SCRIPT FILE EXCEEDS BASE LENGTH 16384\n"},
        {"ACQ_PARMS 250 0.128 0 FILTER_IN FILTER_OUT", "*** INVALID FILTER STRING IN SCRIPT FILE\n"},
        {"ACQ_PARMS 250 0.128 0 FILTER_OUT", "*** INVALID FILTER STRING IN SCRIPT FILE\n"},
        {"SIGNAL_TYPE SINE 30", "*** INVALID SIGNAL_TYPE LINE IN TEST SCRIPT FILE\n"},
        {"SIGNAL_TYPE PULSE 1 2 3", "*** INVALID SIGNAL_TYPE LINE IN TEST SCRIPT FILE\n"},
        {"DRIVE OUT 16", "*** WRONG FORMAT DRIVE STRING IN SCRIPT FILE\n"},
        {"DRIVE DIFF ALL", "*** WRONG FORMAT DRIVE STRING IN SCRIPT FILE\n"},
        {"DRIVE SIDEWAYS", "*** INVALID DRIVE STRING IN SCRIPT FILE\n"},
        {"FILE", "*** INVALID FILE LINE IN TEST SCRIPT FILE\n"},
        {"SHAKE 3", "*** SHAKE 3 - INVALID  TEST IN SCRIPT FILE\n"},
    };
    for (const Case& test : cases) {
        frame.Clear();
        auto driver = MakeDriver(WriteScript("Bad\nTEST 1\nINTERNAL\n" + test.line + "\n"));
        EXPECT_FALSE(driver->RunScript()) << test.line;
        EXPECT_THAT(frame.LogLines(), Contains(std::string(test.log))) << test.line;
        driver->EndTest();
    }
}

TEST_F(RunTest, SignalStepsFillTheBlock)
{
    struct Case {
        std::string lines;
        TestBoardBlock block;
    };
    const Case cases[] = {
        {"DRIVE OUT ODD", {.outputDriveMask = 5, .outputDrive = 1}},
        {"DRIVE OUT 9", {.outputDriveMask = 9, .outputDrive = 1}},
        {"DRIVE COMMON", {.inputMask = 255, .outputDrive = 1}},
        {"CONNECT_INPUT EXTERNAL\nTERMINATION_FLAG 12", {.driveMask = 12}},
        {"SIGNAL_TYPE SWEEP 2 10 500 25 100 250",
         {.signalType = 12,
          .amplitude = 0.25f,
          .sweep1 = 2,
          .frequency = 10,
          .sweep3 = 500,
          .sweep4 = 25,
          .sweep5 = 100,
          .startAtTrigger = 1}},
        {"SIGNAL_TYPE SINE 50 200 2", {.signalType = 14, .amplitude = 0.2f, .frequency = 50}},
        {"SIGNAL_TYPE PULSE 500", {.signalType = 4, .amplitude = 0.5f, .startAtTrigger = 1}}, // at 250 us
        {"SIGNAL_TYPE SINE 50 200 0\nSIGNAL_TYPE NONE", {}},
        {"DRIVE OUT ALL\nSIGNAL_TYPE BOUNCE 1000",
         {.outputDriveMask = 15, .signalType = 11, .amplitude = 1.0f, .outputDrive = 1}},
        {"SIGNAL_TYPE BOUNCE", {.signalType = 11, .amplitude = 0.5f}},
    };
    for (const Case& test : cases) {
        auto driver = MakeDriver(WriteScript("Blocks\nTEST 1\nINTERNAL\n" + test.lines + "\n"));
        ASSERT_TRUE(driver->RunScript()) << test.lines;
        EXPECT_EQ(driver->LiveBlock(), test.block) << test.lines;
        driver->EndTest();
    }
    // The analysis learns the drive, and that the oscillator boards gave it.
    EXPECT_THAT(AnalysisScript(), HasSubstr("\nSIGNAL_TYPE BOUNCE 500 1\n"));
}

TEST(PulseSignalType, FollowsTheSampleInterval)
{
    for (const auto& [ns, type] :
         std::vector<std::pair<double, int>>{{20833, 1}, {31250, 1}, {62500, 2}, {125000, 3}, {250000, 4}})
        EXPECT_EQ(PulseSignalType(ns), type) << ns;
}

TEST(TestBoardBlock, IsFourteenLittleEndianWordsWithTheConstantAtEight)
{
    const Bytes bytes =
        TestBoardBlock{.outputDriveMask = 5, .signalType = 12, .amplitude = 0.5f, .outputDrive = 1}.Encode();
    ASSERT_EQ(bytes.size(), TestBoardBlock::kSize);
    ByteReader in(bytes);
    EXPECT_EQ(in.I32(), 5);
    EXPECT_EQ(in.Skip(4).I32(), 6006);
    EXPECT_EQ(in.Skip(4).I32(), 12);
    EXPECT_EQ(in.F32(), 0.5f);
    EXPECT_EQ(in.Seek(52).I32(), 1);
}

TEST(TimedChanges, TwoPlacesAPairAndFiveAtMost)
{
    TimedChanges changes([](const TestBoardBlock&) { return true; });
    const TestBoardBlock sine{.signalType = 12};
    ASSERT_TRUE(changes.AddPair(sine, 100, 200));
    EXPECT_THAT(changes.Times(), ElementsAre(101, 301));
    for (int more = 0; more < 4; ++more)
        EXPECT_TRUE(changes.AddPair(sine, 10, 10));
    EXPECT_FALSE(changes.AddPair(sine, 10, 10));
    EXPECT_EQ(changes.Count(), TimedChanges::kMaxChanges);
}

TEST(TimedChanges, NoneIsSentOnceCancelled)
{
    std::atomic<int> sent = 0;
    TimedChanges changes([&](const TestBoardBlock&) { return ++sent, true; });
    changes.AddPair({.signalType = 12}, 50, 50);
    changes.Start(Clock::Now());
    changes.Cancel();
    Clock::Sleep(150ms);
    EXPECT_EQ(sent, 0);
}

// A record holds its changes only when each was sent before its end and the boards took it, whenever their answer came
// back; one due after the end cannot shape it. The clock runs 50 times slower, so that a millisecond here is long
// against a busy machine's delays.
TEST(TimedChanges, TheRecordHoldsThemOnlyWhenEachWasSentBeforeItsEndAndTaken)
{
    Clock::SetSpeed(0.02);
    struct Case {
        std::string_view what;
        double recordMs;
        bool judgedAtTheEnd; // or at once, before any change was due
        bool refuse;
        Clock::duration sendTakes;
        TimedChanges::Outcome outcome;
    };
    const Case cases[] = {
        {"in time", 6, true, false, 0ms, TimedChanges::Outcome::Taken},
        {"the off change after the end", 3, true, false, 0ms, TimedChanges::Outcome::Taken},
        {"refused", 6, true, true, 0ms, TimedChanges::Outcome::Refused},
        {"sent within the record and answered after its end", 3, true, false, 8ms, TimedChanges::Outcome::Taken},
        {"sent after the end, behind a slow answer", 6, true, false, 8ms, TimedChanges::Outcome::Late},
        {"never sent", 6, false, false, 0ms, TimedChanges::Outcome::Late},
    };
    for (const Case& test : cases) {
        TimedChanges changes([&](const TestBoardBlock&) {
            Clock::Sleep(test.sendTakes);
            return !test.refuse;
        });
        changes.AddPair({.signalType = 12}, 1, 2); // due at 2 and 4 ms
        const Clock::time_point trigger = Clock::Now();
        changes.Start(trigger);
        const Clock::time_point end =
            trigger + std::chrono::round<Clock::duration>(std::chrono::duration<double, std::milli>(test.recordMs));
        if (test.judgedAtTheEnd)
            Clock::Sleep(end - Clock::Now() + 200us);
        EXPECT_EQ(changes.Finish(end), test.outcome) << test.what;
    }
    Clock::SetSpeed(1);
}

// Each change leaves at its time after the trigger, in order and fractions of a millisecond included: never before it,
// and not at the next whole millisecond after it. The clock runs 50 times slower here, so that how soon a busy machine
// lets a woken thread run does not count.
TEST(TimedChanges, EachLeavesAtItsTime)
{
    Clock::SetSpeed(0.02);
    std::mutex mutex;
    std::vector<Clock::time_point> sent;
    TimedChanges changes([&](const TestBoardBlock&) {
        const Clock::time_point now = Clock::Now();
        const std::lock_guard lock(mutex);
        sent.push_back(now);
        return true;
    });
    changes.AddPair({.signalType = 12}, 20.4, 10.2);
    changes.AddPair({.signalType = 12}, 7.3, 5);
    const Clock::time_point trigger = Clock::Now();
    changes.Start(trigger);
    Clock::Sleep(50ms);
    changes.Cancel();
    const std::lock_guard lock(mutex);
    ASSERT_EQ(sent.size(), 4U);
    const std::vector<double> times = changes.Times();
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const double ms = std::chrono::duration<double, std::milli>(sent[i] - trigger).count();
        EXPECT_GE(ms, times[i]) << i;
        EXPECT_LT(ms, times[i] + 0.5) << i;
    }
}

TEST_F(RunTest, TheSurveysDeadChannelsAreNotTestedUnlessForced)
{
    host.ChangeParams([](CParams& params) {
        params.m_iChanlMode[4] = ChannelMode::Inactive;
        params.BuildDeadChannelList();
    });
    for (const auto& [list, modes] :
         {std::pair{"ALL 1-8", "DDDD.DDD................"}, std::pair{"ALL 1-8 FORCE", "DDDDDDDD................"}}) {
        host.boards.activeSent.clear();
        auto driver = MakeDriver(WriteScript(Script(list)));
        ASSERT_TRUE(driver->RunScript()) << list;
        EXPECT_THAT(AnalysisScript(), HasSubstr("SETUP 23 0 8\n")) << list;
        EXPECT_THAT(host.boards.activeSent, Contains(modes)) << list;
        driver->EndTest();
        EXPECT_EQ(Modes(*host.live.Snapshot()), "DDDD.DDDDDDDDDDDDDDDDDDD") << list;
    }
}

// The geophone and line tests ask before they leave out the channels that carry no geophone; the instrument tests
// do not.
TEST_F(RunTest, AGeophoneRunAsksBeforeItLeavesOutChannelsAndNoStopsItBeforeAnyBoardCommand)
{
    host.ChangeParams([](CParams& params) { params.m_iChanlMode[4] = ChannelMode::Aux; });
    const std::string question = "WARNING: INACTIVE,AUX,WACKER AND PILOT CHANNELS WILL NOT BE TESTED.  CONTINUE?";
    for (const auto& [mode, answer, asked, runs] :
         {std::tuple{TestRunMode::GeophoneBasic, BoxAnswer::No, true, false},
          std::tuple{TestRunMode::GeophoneAdvanced, BoxAnswer::Yes, true, true},
          std::tuple{TestRunMode::Instrument, BoxAnswer::No, false, true}}) {
        const std::size_t boxesBefore = frame.Boxes().size();
        host.boards.activeSent.clear();
        frame.Answer({answer});
        auto driver = MakeDriver(WriteScript(Script("ALL 1-8")), false, mode);
        const bool ran = driver->RunScript();
        const std::vector<std::string> boxes = frame.Boxes();
        const bool questioned =
            std::find(boxes.begin() + static_cast<std::ptrdiff_t>(boxesBefore), boxes.end(), question) != boxes.end();
        EXPECT_EQ(questioned, asked) << static_cast<int>(mode);
        EXPECT_EQ(ran && !driver->IsAborted(), runs) << static_cast<int>(mode);
        EXPECT_EQ(host.boards.activeSent.empty(), !runs) << static_cast<int>(mode);
        driver->EndTest();
    }
}

// The survey's log prints as it grows: the frame's printer is told to take the switch when the run turns it off, and
// again when the end turns it back on.
TEST_F(RunTest, TheLogPrinterStopsForTheRunAndPrintsAgainAfterIt)
{
    host.ChangeParams([](CParams& params) { params.m_bAutoPrintLog = true; });
    const auto told = [this] {
        return std::ranges::count_if(frame.All<FrameMsg::LogPrint>(), [](const FrameMsg::LogPrint& print) {
            return print.command == LogPrintCommand::ApplyLivePrint;
        });
    };
    auto driver = MakeDriver(WriteScript(Script("ALL 1-4")));
    ASSERT_TRUE(driver->RunScript());
    EXPECT_FALSE(host.live.Snapshot()->m_bAutoPrintLog);
    EXPECT_EQ(told(), 1);
    driver->EndTest();
    EXPECT_TRUE(host.live.Snapshot()->m_bAutoPrintLog);
    EXPECT_EQ(told(), 2);
}
