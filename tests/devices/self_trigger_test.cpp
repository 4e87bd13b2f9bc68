#include "model/record/seis_data.h"
#include "sim/serial/serial_boxes.h"

#include "support/devices/device_station.h"

#include <gmock/gmock.h>

#include <random>

using testing::ElementsAre;
using testing::StartsWith;

namespace {

constexpr int kBlock = kSelfTriggerBlockSamples;

// Noise blocks of a number of channels. Each channel's samples alternate in sign with a seeded phase, so that the
// variance of any whole block is exactly the square of its level.
class NoiseSource {
public:
    explicit NoiseSource(int channels, unsigned seed = 7) : m_levels(channels, 1.0f), m_random(seed) {}

    void SetLevel(int channel, float level) { m_levels.at(channel - 1) = level; }
    void SetOffset(float offset) { m_offset = offset; }

    std::span<const float> Next()
    {
        m_block.resize(m_levels.size() * kBlock);
        for (std::size_t channel = 0; channel < m_levels.size(); ++channel) {
            const float sign = m_random() % 2 ? 1.0f : -1.0f;
            for (int sample = 0; sample < kBlock; ++sample)
                m_block[channel * kBlock + sample] = m_offset + (sample % 2 ? sign : -sign) * m_levels[channel];
        }
        return m_block;
    }

private:
    std::vector<float> m_levels;
    float m_offset = 0;
    std::mt19937 m_random;
    std::vector<float> m_block;
};

struct Watcher : DeviceStation {
    Watcher(TriggerMode mode, std::vector<int> channels)
    {
        CParams& params = live.Live();
        params.m_triggerMode = mode;
        params.m_iSelfTriggerWindow1 = 10;
        params.m_iSelfTriggerWindow2 = 2;
        params.m_fSelfTriggerRatio = 4;
        params.m_SelfTriggerChanls = std::move(channels);
        params.m_NumSelfTriggerChanls = static_cast<int>(params.m_SelfTriggerChanls.size());
        params.Alarm(AlarmCode::EventTrigger) = {true, false, false};
        live.Publish();
    }

    // The number of the block, from 1, on which it fired.
    std::optional<int> FirstFire(NoiseSource& noise, int blocks, std::function<void(int block)> before = {})
    {
        for (int block = 1; block <= blocks; ++block) {
            if (before)
                before(block);
            if (Check(noise.Next()))
                return block;
        }
        return std::nullopt;
    }

    bool Check(std::span<const float> block)
    {
        const ParamsSnapshot params = live.Snapshot();
        return devices.CheckSelfTrigger({block, *params, true, [this] {
                                             ++fired;
                                             return true;
                                         }});
    }

    LiveParams& live = params;
    int fired = 0;
};

TEST(SelfTrigger, AStepInTheNoiseFiresOnThePredictedBlockAndNoEarlier)
{
    // A step of the level by 3 gives a variance 9 times as high. With two blocks in the short window, one loud block
    // gives a ratio of 5 and two give 9.
    for (const auto& [ratio, blocksAfterStep] : {std::pair{4.0f, 1}, {6.0f, 2}, {9.0f, 2}, {9.5f, 0}}) {
        Watcher watcher(TriggerMode::AdvancedSelf, {3});
        watcher.live.Live().m_fSelfTriggerRatio = ratio;
        watcher.live.Publish();
        NoiseSource noise(4);
        const int step = 30;
        const auto fire = watcher.FirstFire(noise, 40, [&](int block) {
            if (block == step)
                noise.SetLevel(3, 3);
        });
        const std::optional<int> predicted =
            blocksAfterStep == 0 ? std::nullopt : std::optional(step + blocksAfterStep - 1);
        EXPECT_EQ(fire, predicted) << ratio;
    }
}

TEST(SelfTrigger, NeedsBothWindowsFullAfterItStartsAndAfterEachFire)
{
    Watcher watcher(TriggerMode::AdvancedSelf, {1});
    NoiseSource noise(1);
    noise.SetLevel(1, 0.1f);
    // Loud from the first block on: the long window must fill before anything is compared.
    const auto first = watcher.FirstFire(noise, 30, [&](int block) { noise.SetLevel(1, block > 10 ? 5.0f : 1.0f); });
    EXPECT_EQ(first, 12);
    // Quiet again, and loud from the tenth block on: it has to see 12 blocks again before it may fire.
    noise.SetLevel(1, 1);
    const auto second = watcher.FirstFire(noise, 30, [&](int block) { noise.SetLevel(1, block >= 10 ? 5.0f : 1.0f); });
    EXPECT_EQ(second, 12);
}

TEST(SelfTrigger, AndVotingNeedsTheMinimumOfChannels)
{
    Watcher watcher(TriggerMode::AdvancedSelf, {1, 2, 3});
    CParams& params = watcher.live.Live();
    params.m_iSelfTriggerVotingOption = SelfTriggerVoting::And;
    params.m_nSelfTriggerMinimumAndChanls = 3;
    watcher.live.Publish();
    NoiseSource noise(3);
    EXPECT_FALSE(watcher.FirstFire(noise, 40, [&](int block) {
        if (block == 20) {
            noise.SetLevel(1, 4);
            noise.SetLevel(2, 4);
        }
    }));
    noise.SetLevel(1, 1);
    noise.SetLevel(2, 1);
    EXPECT_EQ(watcher.FirstFire(noise, 40,
                                [&](int block) {
                                    if (block == 20)
                                        for (const int channel : {1, 2, 3})
                                            noise.SetLevel(channel, 4);
                                }),
              20);
}

TEST(SelfTrigger, ReportsEveryChannelOnceInLinesShorterThan80Characters)
{
    std::vector<int> channels(30);
    std::iota(channels.begin(), channels.end(), 100);
    Watcher watcher(TriggerMode::AdvancedSelf, channels);
    NoiseSource noise(130);
    ASSERT_TRUE(watcher.FirstFire(noise, 40, [&](int block) {
        if (block == 20)
            for (const int channel : channels)
                noise.SetLevel(channel, 4);
    }));

    const auto lines = watcher.frame.LogLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_THAT(lines[0], StartsWith("ALARM: EVENT TRIGGER CAUSED BY 30 CHANNELS"));
    EXPECT_THAT(lines[1], StartsWith("--- The 30 Channels that cause event trigger are: "));
    std::string all;
    for (std::size_t line = 1; line < lines.size(); ++line) {
        EXPECT_LT(lines[line].size(), 81u);
        EXPECT_THAT(lines[line], StartsWith("--- "));
        all += lines[line];
    }
    for (const int channel : channels) {
        const std::string piece = fmt::sprintf(" %d ", channel);
        const auto at = all.find(piece);
        EXPECT_NE(at, std::string::npos) << channel;
        EXPECT_EQ(all.find(piece, at + 1), std::string::npos) << channel;
    }
}

TEST(SelfTrigger, ALargeOffsetOverALongRunNeitherDriftsNorBlindsTheTrigger)
{
    Watcher watcher(TriggerMode::AdvancedSelf, {1});
    NoiseSource noise(1);
    noise.SetOffset(30000);
    EXPECT_FALSE(watcher.FirstFire(noise, 20000));
    std::vector<float> broken(kBlock, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(watcher.Check(broken));
    noise.SetLevel(1, 4);
    EXPECT_EQ(watcher.FirstFire(noise, 5), 1);
}

TEST(SelfTrigger, TheBasicTriggerWatchesOnlyDataChannelsAgainstItsThreshold)
{
    Watcher watcher(TriggerMode::BasicSelf, {});
    CParams& params = watcher.live.Live();
    const float scale = GainScaleOf(params.GetChannelGainDb(0));
    params.m_fBasicSelfTriggerThresholdInMilliVolt = 100 * scale;
    params.m_iChanlMode[1] = ChannelMode::Aux;
    watcher.live.Publish();
    NoiseSource noise(3);
    noise.SetLevel(2, 200);
    EXPECT_FALSE(watcher.Check(noise.Next()));
    noise.SetLevel(3, 99);
    EXPECT_FALSE(watcher.Check(noise.Next()));
    noise.SetLevel(3, 100);
    EXPECT_TRUE(watcher.Check(noise.Next()));
    EXPECT_THAT(watcher.frame.LogLines(), ElementsAre(StartsWith("ALARM: EVENT TRIGGER CAUSED BY 1 CHANNEL  "),
                                                      "--- The channel that cause event trigger is:  3 \n"));
}

TEST(SelfTrigger, FiresThroughTheSerialPortOnlyWhenItHasOne)
{
    sim::ByteListener listener;
    listener.Wire(1);
    Watcher watcher(TriggerMode::AdvancedSelf, {1});
    watcher.live.Live().m_iSelfTriggerTriggerOption = SelfTriggerAction::SerialOutput;
    watcher.live.Publish();
    NoiseSource noise(1);
    const auto step = [&](int block) { noise.SetLevel(1, block >= 13 ? 4.0f : 1.0f); };

    EXPECT_FALSE(watcher.FirstFire(noise, 13, step));
    EXPECT_THAT(watcher.frame.LogLines(), testing::Contains(StartsWith("*** Unable to send the event trigger")));

    ASSERT_TRUE(watcher.devices.Ports().OpenEventTriggerSerialPort());
    noise.SetLevel(1, 1);
    EXPECT_EQ(watcher.FirstFire(noise, 20, step), 13);
    EXPECT_EQ(watcher.fired, 0);
    const auto deadline = Clock::Now() + 2s;
    while (listener.Bytes().empty() && Clock::Now() < deadline)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(listener.Bytes(), std::string(1, '\0'));
}

} // namespace

namespace {

TEST(SelfTrigger, ALoadedSurveyOpensOrClosesTheEventTriggersPort)
{
    sim::ByteListener listener;
    listener.Wire(1);
    Watcher watcher(TriggerMode::AdvancedSelf, {1});
    watcher.live.Live().m_iSelfTriggerTriggerOption = SelfTriggerAction::SerialOutput;
    watcher.live.Publish();
    watcher.devices.OnSurveyLoaded();
    EXPECT_TRUE(watcher.devices.Ports().Connection(PortUse::EventTrigger));

    watcher.live.Live().m_triggerMode = TriggerMode::Standard;
    watcher.live.Publish();
    watcher.devices.OnSurveyLoaded();
    EXPECT_FALSE(watcher.devices.Ports().Connection(PortUse::EventTrigger));
}

} // namespace
