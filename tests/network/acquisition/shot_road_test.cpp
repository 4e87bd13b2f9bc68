#include "acquisition_rig.h"

#include "network/acquisition/noise/noise_monitor_driver.h"
#include "sim/boards/physics/signals.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"

#include <atomic>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <memory>
#include <mutex>

using namespace testing;

namespace {

// Every trace carries the samples of the board channel that it names in its first samples, and stands where the
// channel map puts that channel.
void ExpectEncodedShot(const SeenRecord& record, const CInitInfo& config, const CParams& params, int shot)
{
    std::vector<int> expectedNumbers;
    for (int position = 1; position <= config.GetTotalChannels(); ++position) {
        const int number = config.GetBoardChannelAtPosition(position);
        if (params.m_iChanlMode[number - 1] != ChannelMode::Inactive)
            expectedNumbers.push_back(number);
    }
    std::ranges::sort(expectedNumbers);
    ASSERT_THAT(record.channelNumbers, ElementsAreArray(expectedNumbers));
    for (int trace = 0; trace < record.channels; ++trace) {
        const std::vector<float>& samples = record.traces[trace];
        const int line = static_cast<int>(samples[0]);
        const int board = static_cast<int>(samples[1]);
        const int channel = static_cast<int>(samples[2]);
        const auto dataBoard = config.GetDataBoardIndex(line, board);
        ASSERT_TRUE(dataBoard) << "trace " << trace;
        const int position = (*dataBoard - 1) * 8 + channel;
        EXPECT_EQ(record.channelNumbers[trace], config.GetBoardChannelAtPosition(position)) << "trace " << trace;
        EXPECT_EQ(record.gainsDb[trace], params.GetChannelGainDb(record.channelNumbers[trace] - 1));
        for (int i = 0; i < record.samples; ++i)
            ASSERT_EQ(samples[i], sim::EncodedSample(line, board, channel, shot, i))
                << "trace " << trace << " sample " << i;
    }
}

TEST(ShotRoad, EncodedSamplesArriveBitForBit)
{
    AcquisitionRig rig("--line 2 --line 1 --running --signal encoded");
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Shoot());
    const auto record = rig.shotWindow.WaitFor(1);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->channels, 24);
    EXPECT_EQ(record->samples, 512);
    ExpectEncodedShot(*record, rig.system.config, *rig.params.Snapshot(), 1);
}

TEST(ShotRoad, RepeaterInactiveChannelsGainsAndMapOnALossyCable)
{
    AcquisitionRig rig("--line 2,r,1 --running --signal encoded --loss 0.05 --seed 7");
    ASSERT_TRUE(rig.system.FindBoards());
    CInitInfo& config = rig.system.config;
    // Positions 1 to 3 record board channels 3, 1 and 2: a map that is not its own inverse.
    config.m_bEnableChannelMapping = config.m_bEnableAdvancedChannelMap = true;
    config.m_strChannelOrder = "2,3,1,4-24";
    ASSERT_TRUE(config.ApplyChannelMapping());
    ASSERT_EQ(config.GetBoardChannelAtPosition(1), 3);
    CParams& live = rig.params.Live();
    live.m_nChannels = live.m_EndChanl = config.GetTotalChannels();
    live.SetChannelsInactive({1, 12});
    live.BuildDeadChannelList();
    live.SetChannelGains(true, {0, 2, 9, 20}, config);
    rig.params.Publish();
    ASSERT_TRUE(rig.Begin());

    for (int shot = 1; shot <= 2; ++shot) {
        ASSERT_TRUE(rig.Shoot());
        const auto record = rig.shotWindow.WaitFor(shot);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->channels, 22);
        ExpectEncodedShot(*record, config, *rig.params.Snapshot(), shot);
    }
    const auto gains = rig.shotWindow.WaitFor(1)->gainsDb;
    EXPECT_THAT(std::set(gains.begin(), gains.end()), SizeIs(2)) << "both gains are in use";
}

TEST(ShotRoad, CalibratesTheBoardsEveryNthSave)
{
    AcquisitionRig rig("--line 1 --running --signal encoded --instant --no-noise-monitor");
    rig.saver.onSave = [&] { rig.acquisition->CountCalibrationSave(); };
    rig.params.Live().m_iCalibrationMode = CalibrationMode::EveryNthSave;
    rig.params.Live().m_uiCalibrateEveryNSave = 2;
    rig.params.Publish();
    ASSERT_TRUE(rig.Start());
    const auto calibrations = [&] { return rig.system.boards.Command("count 1 1 1 30"); };
    const std::string before = calibrations();
    for (int shot = 1; shot <= 4; ++shot) {
        ASSERT_TRUE(rig.Shoot());
        ASSERT_TRUE(rig.shotWindow.WaitFor(shot));
        rig.saver.ReleaseAll();
        EXPECT_TRUE(Eventually([&] { return std::stoi(calibrations()) - std::stoi(before) == shot / 2; }))
            << "after shot " << shot;
    }
    EXPECT_EQ(std::stoi(calibrations()) - std::stoi(before), 2);
}

TEST(ShotRoad, ManualArmingDisarmsTheSurveyAfterEachCompleteStack)
{
    AcquisitionRig rig("--line 1 --running --signal encoded --instant --no-noise-monitor");
    rig.params.Live().m_bAutoArm = false;
    rig.params.Publish();
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Shoot());
    ASSERT_TRUE(rig.shotWindow.WaitFor(1));
    EXPECT_TRUE(Eventually([&] { return std::ranges::count(rig.frame.Commands(), CommandId::Disarm) == 1; }));
}

// The boards trigger themselves, and every third shot's hand-off tells the survey to end automatic triggering.
TEST(ShotRoad, AutomaticTriggeringEndsAtItsLimit)
{
    // Made before the rig, whose frame serves its messages until the rig is gone.
    std::mutex mutex;
    std::vector<std::size_t> recordsBeforeEnd;
    AcquisitionRig rig("--line 1 --running --signal encoded --instant --no-noise-monitor");
    rig.frame.OnMessage([&](FrameMessage& message) {
        const auto* command = std::get_if<FrameMsg::Command>(&message);
        if (command && command->id == CommandId::EndAutoTrigger) {
            const std::lock_guard lock(mutex);
            recordsBeforeEnd.push_back(rig.shotWindow.Count());
        }
        return 0;
    });
    rig.params.Live().m_triggerMode = TriggerMode::Auto;
    rig.params.Live().m_iAutoTriggerLimit = 3;
    rig.params.Publish();
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.shotWindow.WaitFor(6));
    const std::lock_guard lock(mutex);
    ASSERT_THAT(recordsBeforeEnd, SizeIs(Ge(2u)));
    EXPECT_EQ(recordsBeforeEnd[0], 2u) << "while the third shot is handed off";
    EXPECT_EQ(recordsBeforeEnd[1], 5u);
}

// The external parameter file of a customer who counts the shots' times from two days, 3 h 4 min 5 s ago.
void LoadExternalParameters(std::optional<CExternalParameter>& external)
{
    const std::time_t zero = std::time(nullptr) - (2 * 86400 + 3 * 3600 + 4 * 60 + 5);
    std::tm local{};
    localtime_r(&zero, &local);
    const std::string path = (TestHome() / "BrenloString.cfg").string();
    std::ofstream(path) << fmt::sprintf("[FILE]\nClient=Halvorn\n[TRACE]\nSensor=HVP-24\n[1]\nname=first\n"
                                        "[TIME]\nZeroDate=%d/%d/%d\nZeroTime=%d:%d:%d\n",
                                        local.tm_mon + 1, local.tm_mday, local.tm_year + 1900, local.tm_hour,
                                        local.tm_min, local.tm_sec);
    external.emplace(path);
    ASSERT_TRUE(external->Load());
}

// The depth counter's readings, one to each read of the serial input, then none.
std::function<std::optional<std::string>(int)> CounterReadings(std::vector<std::string> readings)
{
    struct Feed {
        std::mutex mutex;
        std::vector<std::string> readings;
    };
    auto feed = std::make_shared<Feed>();
    feed->readings = std::move(readings);
    return [feed](int) -> std::optional<std::string> {
        const std::lock_guard lock(feed->mutex);
        if (feed->readings.empty())
            return std::nullopt;
        std::string next = std::move(feed->readings.front());
        feed->readings.erase(feed->readings.begin());
        return next;
    };
}

// A well's survey, whose depth counter is read on the serial input, stacking two blows a record. Gives the live
// parameters for the rest of the test's settings.
CParams& CountDepthsInStacksOfTwo(AcquisitionRig& rig)
{
    rig.system.config.m_SerialIn.m_bEnable = rig.system.config.m_SerialIn.m_bEnableDurantCounter = true;
    CParams& live = rig.params.Live();
    live.m_bCrosswellSurvey = true;
    live.m_nClateMode = StackMode::StackOnly;
    live.m_nStackLim = 2;
    return live;
}

// In a well the depth counter is read before a stack and with each shot; the record keeps the depths around it, and a
// stack those of its first and latest blow. Each record, a stack step too, has the external parameter file's texts as
// its notes.
TEST(ShotRoad, ARecordInAWellKeepsTheCountersDepthsAroundIt)
{
    AcquisitionRig rig("--line 1 --running --signal encoded --instant --no-noise-monitor");
    rig.peripherals.serialInput =
        CounterReadings({"DEPTH = 10", "DEPTH = 10.5", "DEPTH = 11", "DEPTH = 12", "DEPTH = 12.5", "DEPTH = 13"});
    LoadExternalParameters(rig.peripherals.external);
    ASSERT_TRUE(rig.system.FindBoards());
    CParams& live = CountDepthsInStacksOfTwo(rig);
    live.m_bSendEveryShots = true;
    rig.params.Publish();
    ASSERT_TRUE(rig.Begin());

    ASSERT_TRUE(rig.Shoot());
    const auto first = rig.shotWindow.WaitFor(1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->depthBefore, 10500) << "the first shot of a stack has one depth";
    EXPECT_EQ(first->depthAfter, 10500);
    EXPECT_EQ(first->stackDepths, (StackDepths{10500, 10500, 10500}));
    EXPECT_THAT(first->notes.at(0), MatchesRegex(" Client=Halvorn\n ELLAPSEDTIME 2 days,03:0[45]:[0-9]{2}"));
    EXPECT_EQ(first->notes.at(1), " Sensor=HVP-24\n name=first\n");
    EXPECT_EQ(first->notes.at(2), " Sensor=HVP-24\n");
    ASSERT_TRUE(rig.Shoot());
    const auto second = rig.shotWindow.WaitFor(2);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->depthBefore, 10500);
    EXPECT_EQ(second->depthAfter, 11000);
    EXPECT_EQ(second->stackDepths, (StackDepths{10500, 11000, 10750}));
    EXPECT_THAT(second->notes.at(0), MatchesRegex(" Client=Halvorn\n ELLAPSEDTIME [^E]*")) << "the time once";

    // The next stack starts from its own first blow, after the reading before it.
    ASSERT_TRUE(rig.Shoot());
    ASSERT_TRUE(rig.Shoot());
    const auto next = rig.shotWindow.WaitFor(4);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->stackDepths, (StackDepths{12500, 13000, 12750}));
}

// With intermediate stacks off the boards send a stack once, at its limit: the counter reads it then, and each
// stack's record carries its own first depth, not that of the stack before.
TEST(ShotRoad, EachStackSentAtItsLimitHasItsOwnDepths)
{
    AcquisitionRig rig("--line 1 --running --signal encoded --instant --no-noise-monitor");
    rig.peripherals.serialInput = CounterReadings({"DEPTH = 10", "DEPTH = 10.5", "DEPTH = 11"});
    ASSERT_TRUE(rig.system.FindBoards());
    CParams& live = CountDepthsInStacksOfTwo(rig);
    live.m_bAutoSave = true;
    live.m_bSendEveryShots = false;
    rig.params.Publish();
    ASSERT_TRUE(rig.Begin());

    std::vector<std::optional<StackDepths>> depths;
    for (int stack = 1; stack <= 2; ++stack) {
        ASSERT_TRUE(rig.Shoot() && rig.WaitUntilReady());
        ASSERT_TRUE(rig.Shoot() && rig.WaitUntilReady());
        const auto record = rig.shotWindow.WaitFor(stack);
        ASSERT_TRUE(record);
        rig.saver.ReleaseAll();
        depths.push_back(record->stackDepths);
    }
    EXPECT_THAT(depths, ElementsAre(StackDepths{10000, 10000, 10000}, StackDepths{10500, 10500, 10500}));
}

bool LogHas(FakeFrame& frame, std::string_view text)
{
    return std::ranges::any_of(frame.LogLines(), [&](const std::string& line) { return line.find(text) != line.npos; });
}

// The noise window gets each record with its levels measured, and its report in the survey log: a table for a noise
// test, the loud channels for any other shot. A closed window gets neither. The survey takes the levels into the line's
// summary, so it gets the record measured too, and without a measurement no levels at all.
TEST(ShotRoad, TheNoiseWindowSeesMeasuredRecordsAfterTheirReport)
{
    AcquisitionRig rig("--line 1 --running --signal encoded --instant --no-noise-monitor");
    std::optional<RecordingWindow> noiseWindow(std::in_place, rig.windows, WindowKind::Noise);
    RecordingWindow triggerWindow(rig.windows, WindowKind::Trigger);
    RecordingWindow survey(rig.windows, WindowKind::Document);
    CParams& live = rig.params.Live();
    live.m_bDisplayNoiseToLogFile = true;
    live.m_fNoisePeakThresholdInMicroBar = 0;
    live.m_bIsNoiseTest = true;
    rig.params.Publish();
    ASSERT_TRUE(rig.Start());

    ASSERT_TRUE(rig.Shoot());
    ASSERT_TRUE(noiseWindow->WaitFor(1));
    EXPECT_TRUE(LogHas(rig.frame, "Noise Test (File Number: 1)"));
    ASSERT_TRUE(rig.Shoot());
    const auto loud = noiseWindow->WaitFor(2);
    ASSERT_TRUE(loud);
    EXPECT_GT(loud->largestNoise, 0);
    EXPECT_EQ(survey.WaitFor(2)->largestNoise, loud->largestNoise);
    EXPECT_TRUE(LogHas(rig.frame, "--- Peak RMS in \265bar for file 2:"));
    EXPECT_EQ(triggerWindow.WaitFor(1)->fileNumber, 2) << "a noise test is not a shot for the trigger window";

    noiseWindow.reset();
    ASSERT_TRUE(rig.Shoot());
    ASSERT_TRUE(rig.shotWindow.WaitFor(3));
    EXPECT_FALSE(LogHas(rig.frame, "for file 3:"));
    EXPECT_EQ(survey.WaitFor(3)->largestNoise, 0);
}

// What a test run or a line bounce test records is for the test: the shot window shows it, the noise, trigger and
// gather windows do not.
TEST(ShotRoad, ATestKeepsItsRecordsToTheShotWindow)
{
    AcquisitionRig rig("--line 1 --running --signal encoded --instant --no-noise-monitor");
    RecordingWindow noiseWindow(rig.windows, WindowKind::Noise);
    RecordingWindow triggerWindow(rig.windows, WindowKind::Trigger);
    RecordingWindow gatherWindow(rig.windows, WindowKind::Gather1);
    // A record is the test's when the test runs as the record arrives; the test ends once the shot window has it.
    std::atomic<bool> testRuns = true;
    rig.peripherals.testRecordsTaken = [&] { return testRuns.load(); };
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Shoot());
    ASSERT_TRUE(rig.shotWindow.WaitFor(1));
    testRuns = false;
    ASSERT_TRUE(rig.Shoot());
    ASSERT_TRUE(rig.shotWindow.WaitFor(2));
    for (RecordingWindow* window : {&noiseWindow, &triggerWindow, &gatherWindow}) {
        const auto first = window->WaitFor(1);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->fileNumber, 2);
    }
}

// With its graph plotted each shot, the noise suppression filter measures each new record before any processing; while
// the filter itself is on, the levels are cleared instead.
TEST(ShotRoad, TheNoiseSuppressionGraphFollowsEachShot)
{
    AcquisitionRig rig("--line 1 --running --signal encoded --instant --no-noise-monitor");
    rig.params.Live().m_NoiseSuppressionFilter.SetAutoPlotRmsValue(true);
    rig.params.Publish();
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Shoot());
    ASSERT_TRUE(rig.shotWindow.WaitFor(1));
    EXPECT_GT(rig.params.Live().m_NoiseSuppressionFilter.GetChannelRms(0), 0);
    EXPECT_GT(rig.params.Snapshot()->m_NoiseSuppressionFilter.GetChannelRms(0), 0);

    rig.params.Live().m_NoiseSuppressionFilter.SetEnable(true);
    rig.params.Publish();
    ASSERT_TRUE(rig.Shoot());
    ASSERT_TRUE(rig.shotWindow.WaitFor(2));
    EXPECT_EQ(rig.params.Live().m_NoiseSuppressionFilter.GetChannelRms(0), 0);
    EXPECT_TRUE(rig.params.Live().m_NoiseSuppressionFilter.GetEnable()) << "the shot takes back no setting";
}

// Listens to the noise monitor's count of blocks.
class NoiseListener {
public:
    explicit NoiseListener(WindowMailboxes& windows)
        : m_thread(windows.NoiseBlocks(), [this](NoiseBlockNotice& notice) {
              const std::lock_guard lock(m_mutex);
              m_blocks = notice.blocks;
              m_changed.notify_all();
              return 0;
          })
    {}

    bool WaitFor(std::int64_t blocks)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 30s, [&] { return m_blocks >= blocks; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::int64_t m_blocks = 0;
    MailboxThread<NoiseBlockNotice> m_thread;
};

// Between shots the boards stream noise; each block holds the same stretch of time of every channel, in the order of
// the record.
TEST(NoiseBlocks, FillTheRingChannelAfterChannel)
{
    for (const bool mapped : {false, true}) {
        AcquisitionRig rig("--line 2 --line 1 --running --signal encoded");
        NoiseListener listener(rig.windows);
        ASSERT_TRUE(rig.system.FindBoards());
        CInitInfo& config = rig.system.config;
        if (mapped) {
            config.m_bEnableChannelMapping = config.m_bEnableAdvancedChannelMap = true;
            config.m_strChannelOrder = "2,3,1,4-24";
            ASSERT_TRUE(config.ApplyChannelMapping());
        }
        ASSERT_TRUE(rig.Begin());
        ASSERT_TRUE(listener.WaitFor(2));
        NoiseMonitorDriver& noise = rig.acquisition->NoiseMonitor();
        ASSERT_EQ(noise.BlockSize(), 24 * NoiseMonitorDriver::kBlockSamples);
        std::vector<float> ring(static_cast<std::size_t>(noise.BlockSize()));
        ASSERT_TRUE(noise.CopyBlock(0, ring));
        for (int position = 1; position <= 24; ++position) {
            const int channel = config.GetBoardChannelAtPosition(position);
            const int line = channel <= 16 ? 1 : 2;
            const int board = channel <= 16 ? (channel - 1) / 8 + 1 : 1;
            for (int i = 0; i < NoiseMonitorDriver::kBlockSamples; ++i)
                ASSERT_EQ(ring[(position - 1) * NoiseMonitorDriver::kBlockSamples + i],
                          sim::EncodedSample(line, board, (channel - 1) % 8 + 1, 0, i))
                    << "position " << position << (mapped ? " mapped" : "");
        }
    }
}

// The self trigger watches the noise and fires the boards when the ground shakes.
TEST(NoiseBlocks, FeedTheSelfTriggerThatFiresTheBoards)
{
    AcquisitionRig rig("--line 1 --running --signal earth");
    NoiseListener listener(rig.windows);
    std::atomic<int> checks = 0;
    rig.peripherals.selfTrigger = [&](std::span<const float> block, const CParams&, bool armed,
                                      const std::function<bool()>& fire) {
        ++checks;
        const bool shaken = std::ranges::any_of(block, [](float sample) { return std::abs(sample) > 1e5f; });
        return armed && shaken && fire();
    };
    rig.params.Live().m_triggerMode = TriggerMode::BasicSelf;
    rig.params.Publish();
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.WaitUntilReady());
    ASSERT_TRUE(listener.WaitFor(5));
    EXPECT_GT(checks, 0);
    EXPECT_EQ(rig.shotWindow.Count(), 0u) << "quiet ground fires nothing";
    rig.system.boards.Command("bump 500");
    const auto record = rig.shotWindow.WaitFor(1);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->fileNumber, 1);
}

} // namespace
