#include "acquisition_rig.h"

#include <gmock/gmock.h>

using namespace testing;

namespace {

// A repeater has no channels, and so no channel slots: the board after it carries the channels that follow those of
// the boards before it, in the commands that count slots board by board.
TEST(BoardSlots, ARepeaterTakesNoneOfTheChannelsOfTheBoardAfterIt)
{
    AcquisitionRig rig("--line 2,r,1 --running --signal encoded --instant --no-noise-monitor");
    ASSERT_TRUE(rig.system.FindBoards());
    CParams& live = rig.params.Live();
    live.m_nChannels = live.m_EndChanl = rig.system.config.GetTotalChannels();
    ASSERT_EQ(live.m_nChannels, 24);
    live.SetChannelsInactive(ChannelRange(0, 7));
    live.BuildDeadChannelList();
    rig.params.Publish();
    ASSERT_TRUE(rig.Begin());
    AcqParamCommands& commands = rig.acquisition->Commands();

    EXPECT_THAT(commands.GetBoardsWithActiveChannels(), ElementsAre(Pair(0, 1), Pair(0, 3)));
    ASSERT_TRUE(commands.FreezeOneBoard(0, 3, true));
    const ParamsSnapshot params = rig.params.Snapshot();
    for (int channel = 0; channel < 24; ++channel)
        EXPECT_EQ(params->m_iFreeze[channel], channel >= 16) << "channel index " << channel;
}

} // namespace
