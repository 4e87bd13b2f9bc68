#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "network/acquisition/noise/noise_monitor_driver.h"
#include "network/acquisition/shot_port/shot_state.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

struct Ring {
    Ring()
    {
        config.m_nNumChannels = 8;
        EXPECT_TRUE(noise.CreateRing());
    }
    std::vector<float> Block(float value) const { return std::vector<float>(noise.BlockSize(), value); }

    CInitInfo config;
    LiveParams params;
    ShotState state{1};
    NoiseMonitorDriver noise{config, params, state};
};

} // namespace

TEST(NoiseRing, HandsOutOnlyTheBlocksItStillHolds)
{
    Ring ring;
    std::vector<float> copy(ring.noise.BlockSize());
    EXPECT_FALSE(ring.noise.CopyBlock(0, copy)) << "nothing has come yet";
    EXPECT_EQ(ring.noise.StoreBlock(std::vector<float>(3, 1.0f)), 0) << "a block of another size is refused";
    for (int block = 0; block < NoiseMonitorDriver::kRingBlocks + 5; ++block)
        ASSERT_EQ(ring.noise.StoreBlock(ring.Block(static_cast<float>(block))), block + 1);
    EXPECT_FALSE(ring.noise.CopyBlock(4, copy)) << "written over since";
    ASSERT_TRUE(ring.noise.CopyBlock(5, copy));
    EXPECT_EQ(copy.front(), 5.0f);
    ASSERT_TRUE(ring.noise.CopyBlock(NoiseMonitorDriver::kRingBlocks + 4, copy));
    EXPECT_EQ(copy.back(), static_cast<float>(NoiseMonitorDriver::kRingBlocks + 4));
    EXPECT_FALSE(ring.noise.CopyBlock(NoiseMonitorDriver::kRingBlocks + 5, copy));
}

// The display copies blocks while the receiver stores them: a copy is always one whole block, never two halves.
TEST(NoiseRing, ACopyIsNeverHalfWritten)
{
    Ring ring;
    std::jthread receiver([&](std::stop_token stop) {
        for (int block = 0; !stop.stop_requested(); ++block)
            ring.noise.StoreBlock(ring.Block(static_cast<float>(block % 997)));
    });
    std::vector<float> copy(ring.noise.BlockSize());
    int copies = 0;
    while (copies < 20000) {
        if (!ring.noise.CopyBlock(ring.noise.BlocksStored() - 1, copy))
            continue;
        ++copies;
        ASSERT_EQ(std::ranges::count(copy, copy.front()), static_cast<long>(copy.size())) << "copy " << copies;
    }
}
