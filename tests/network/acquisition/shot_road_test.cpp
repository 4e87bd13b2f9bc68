#include "acquisition_rig.h"

#include "network/acquisition/noise/noise_monitor_driver.h"
#include "platform/mailbox.h"
#include "sim/boards/physics/signals.h"
#include "support/harness/tools.h"

#include <future>
#include <gmock/gmock.h>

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
    AcquisitionRig rig("--line 1 --running --signal encoded --instant --no-noise-monitor");
    std::mutex mutex;
    std::vector<std::size_t> recordsBeforeEnd;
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

// Between shots the boards stream noise; each block holds the same stretch of time of every channel.
TEST(NoiseBlocks, FillTheRingChannelAfterChannel)
{
    AcquisitionRig rig("--line 2 --line 1 --running --signal encoded");
    std::mutex mutex;
    std::condition_variable changed;
    std::int64_t blocks = 0;
    std::promise<void> opened;
    std::jthread monitor([&](std::stop_token stop) {
        rig.windows.NoiseBlocks().Open([&](NoiseBlockNotice& notice) {
            const std::lock_guard lock(mutex);
            blocks = notice.blocks;
            changed.notify_all();
            return 0;
        });
        opened.set_value();
        ServeMessages(stop);
        rig.windows.NoiseBlocks().Close();
    });
    opened.get_future().wait();
    ASSERT_TRUE(rig.Start());
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 30s, [&] { return blocks >= 2; }));
    }
    NoiseMonitorDriver& noise = rig.acquisition->NoiseMonitor();
    ASSERT_EQ(noise.BlockSize(), 24 * NoiseMonitorDriver::kBlockSamples);
    const std::span<const float> ring = noise.Ring();
    const CInitInfo& config = rig.system.config;
    for (int line = 1; line <= 2; ++line)
        for (int board = 1; board <= (line == 1 ? 2 : 1); ++board) {
            const int unit = *config.GetDataBoardIndex(line, board) - 1;
            for (int channel = 1; channel <= 8; ++channel)
                for (int i = 0; i < NoiseMonitorDriver::kBlockSamples; ++i)
                    ASSERT_EQ(ring[((unit * 8) + channel - 1) * NoiseMonitorDriver::kBlockSamples + i],
                              sim::EncodedSample(line, board, channel, 0, i))
                        << "line " << line << " board " << board << " channel " << channel;
        }
    monitor.request_stop();
}

} // namespace
