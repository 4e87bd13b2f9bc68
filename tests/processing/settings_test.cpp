#include "core/settings/ini_store.h"
#include "processing/channel_select.h"
#include "processing/correlation.h"
#include "processing/spike.h"

#include <gmock/gmock.h>

namespace {

TEST(ChannelSelect, ParsesWhatTheOperatorTypes)
{
    using enum SelectionResult;
    const struct {
        const char* text;
        SelectionResult result;
        std::vector<int> channels;
    } cases[] = {
        {"5 9,\t12", List, {5, 9, 12}}, {"-3", List, {1, 2, 3}},         {"6-4-5, 8-", List, {4, 5, 6, 8}},
        {"2\r\n3 x", List, {2}},        {"2, 99999999999", List, {2}},   {"", Empty, {}},
        {"1, 0", InvalidChannel, {}},   {"1.5 *", InvalidCharacter, {}}, {"1-99999999999", TooManyChannels, {}},
    };
    CChannelSelect selection;
    EXPECT_TRUE(selection.IsSelected(5000));
    for (const auto& [text, result, channels] : cases) {
        EXPECT_EQ(selection.SetText(text), result) << text;
        std::vector<int> selected;
        for (int channel = -1; channel < 3000; ++channel) {
            if (selection.IsSelected(channel))
                selected.push_back(channel);
        }
        EXPECT_EQ(selected, channels) << text;
        EXPECT_EQ(selection.GetTotalChannelToFilter(), std::ssize(channels)) << text;
    }
    EXPECT_EQ(selection.SetText("3, * x"), All);
}

TEST(CorrelationSettings, SurviveTheStoreUnderTheirKeys)
{
    const CCorrelation saved{true, 24, 0.1f, 1, 2.5f};
    CIniStore store;
    ASSERT_TRUE(saved.SaveParams(store, "S", "c"));
    EXPECT_TRUE(store.FindEntry("S", "c.m_iPilotSymetry"));
    CCorrelation loaded;
    EXPECT_FALSE(loaded.LoadParams(store, "S", "other"));
    EXPECT_FALSE(loaded.CopyFrom(CCorrelation()));
    EXPECT_TRUE(loaded.LoadParams(store, "S", "c"));
    EXPECT_EQ(loaded, saved);
}

TEST(SpikeSettings, ListTheirChannelsAndSurviveTheStore)
{
    CSpike spike{.m_bSpikeOn = true, .m_iPilotChannel = 1};
    spike.m_SpikeParam[1] = {0.3f, 40, 3, true};
    spike.m_SpikeParam[3].m_iSpikeChannel = 17;
    EXPECT_EQ(spike.FormatSpikeChannelList(), "3, 17");
    EXPECT_EQ(spike.FindDuplicateSpikeChannel(), -1);
    spike.m_SpikeParam[0].m_iSpikeChannel = 17;
    EXPECT_EQ(spike.FindDuplicateSpikeChannel(), 17);

    CIniStore store;
    store.SetInt("S", "s.stale", 1);
    ASSERT_TRUE(spike.SaveParams(store, "S", "s"));
    EXPECT_FALSE(store.FindEntry("S", "s.stale"));
    EXPECT_TRUE(store.FindEntry("S", "s.m_SpikeParam<3>.m_iSpikeChannel"));
    store.SetInt("S", "s.m_SpikeParam<Size>", 9);
    CSpike loaded;
    EXPECT_TRUE(loaded.LoadParams(store, "S", "s"));
    EXPECT_EQ(loaded, spike);
}

} // namespace
