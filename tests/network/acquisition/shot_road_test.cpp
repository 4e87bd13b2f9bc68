#include "acquisition_rig.h"

#include "sim/boards/physics/signals.h"

#include <gmock/gmock.h>

using namespace testing;

namespace {

TEST(ShotRoad, EncodedSamplesArriveBitForBit)
{
    AcquisitionRig rig("--line 2 --line 1 --running --signal encoded");
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Shoot());
    const auto record = rig.shotWindow.WaitFor(1);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->channels, 24);
    EXPECT_EQ(record->samples, 512);
    for (int trace = 0; trace < record->channels; ++trace) {
        const int line = trace < 16 ? 1 : 2;
        const int board = trace % 16 / 8 + 1;
        const int channel = trace % 8 + 1;
        EXPECT_EQ(record->channelNumbers[trace], trace + 1);
        for (int i = 0; i < record->samples; ++i)
            ASSERT_EQ(record->traces[trace][i], sim::EncodedSample(line, board, channel, 1, i))
                << "trace " << trace << " sample " << i;
    }
}

} // namespace
