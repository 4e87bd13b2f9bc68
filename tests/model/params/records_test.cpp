#include "core/settings/hidden_modes.h"
#include "core/settings/ini_store.h"
#include "model/params/params.h"
#include "model/params/side_logs.h"
#include "platform/drives.h"
#include "support/harness/test_home.h"

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace {

TEST(CableParams, LimitsNamesAndSubstitution)
{
    CGeophoneAndCable cable;
    EXPECT_DOUBLE_EQ(cable.GetIndexedValue("frequency_min").value(), 12.6);
    EXPECT_EQ(cable.GetIndexedValue("fit_max"), 100);
    EXPECT_EQ(cable.GetIndexedValue("mass_min"), std::nullopt);
    EXPECT_EQ(cable.SubstituteNames("FIT frequency,onepass\tdisp_res_trend crossfreq\n"), "FIT 14 1 0 190.42969\n");

    std::string value, minimum, maximum;
    EXPECT_TRUE(cable.GetText("mass", value, minimum, maximum));
    EXPECT_EQ(value + minimum + maximum, "6-1e+371e+37");

    cable.SetDefaultCable();
    CableNumbers numbers{0, 1, 2};
    EXPECT_FALSE(cable.GetValue("unknown", numbers.value, numbers.minimum, numbers.maximum));
    EXPECT_TRUE(cable.GetValue("bouncedelay", numbers.value, numbers.minimum, numbers.maximum));
    EXPECT_THAT(numbers, testing::FieldsAre(-200, 1, 2));
}

TEST(CableParams, AFileSurvivesReadingAndWriting)
{
    const auto path = TestHome() / "a.cbl";
    CGeophoneAndCable cable;
    WriteWholeFile(path, AsBytes("UNLOCKED 2.5\n"));
    EXPECT_FALSE(cable.ReadCableFile(path));
    WriteWholeFile(path,
                   AsBytes("UNLOCKED 2.5\r\nMarsh 10 Hz ; Cable name\r\n1 1 2 3 4 5 6 mass 6 ;  grams\r\n2 9\r\n"));
    ASSERT_TRUE(cable.ReadCableFile(path) && cable.WriteCableFile(path));
    EXPECT_EQ(ReadTextFile(path), "UNLOCKED 2.500000\nMarsh 10 Hz ; Cable name\n1 1 2 3 4 5 6 mass 6   ;grams\n"
                                  "2 9 0 0 255 255 255     ;\n");
}

TEST(GeophonesLocation, StationsConvertBothWaysAndTheStoreKeepsThem)
{
    CGeophonesLocation location{LocationUnit::Stations, LocationUnit::Feet, 1, 100, 500, 2};
    EXPECT_EQ(location.StationToCoordinate(103), 506);
    EXPECT_EQ(location.CoordinateToStation(506), 103);

    CIniStore store;
    CGeophonesLocation loaded;
    EXPECT_TRUE(location.SaveToConfig(store, "S", "p") && loaded.LoadFromConfig(store, "S", "p"));
    EXPECT_EQ(loaded, location);
    location.m_iGeophoneIntervalUnitForDisplay = LocationUnit::Feet;
    EXPECT_EQ(location.StationToCoordinate(103), 103);
}

TEST(GeometrySetting, AnimationOptionsDoNotOutliveThatMode)
{
    CIniStore store;
    TheHiddenModes().animation = true;
    CGeometrySetting saved;
    saved.m_iCableType = CableType::Mixed;
    EXPECT_TRUE(saved.SaveParams(store, "S", "p"));
    TheHiddenModes().animation = false;
    ASSERT_EQ(store.FindEntry("S", "p.m_bDrawCanadian")->value, "1");

    CGeometrySetting loaded;
    EXPECT_TRUE(loaded.LoadParams(store, "S", "p"));
    EXPECT_EQ(loaded.m_iCableType, CableType::Mixed);
    EXPECT_FALSE(loaded.m_bDrawCanadian || loaded.m_bUseAdvancedMenu || loaded.IsPCPlaced());
}

TEST(MarineGeometry, AuxChannelsGetWhatTheHydrophonesLeave)
{
    MarineGeometry marine{
        .hydrophones = 22, .auxChannels = 3, .previousLastAux = 24, .previousFirstAux = 23, .previousHydrophones = 22};
    EXPECT_TRUE(marine.ComputeChannelLayout(24));
    EXPECT_FALSE(marine.ComputeChannelLayout(16));
    EXPECT_EQ(marine.hydrophonesAvailable, 16);
    EXPECT_EQ(marine.lastAuxAvailable, -1);
}

TEST(TraceTypeDisp, DataChannelsPassEveryRuleAndOthersOnlyTheirSwitch)
{
    CTraceTypeDisp traces;
    traces.SetEveryNthTrace(3, 2);
    traces.m_ChannelSelect.SetText("1-19");
    EXPECT_TRUE(traces.SetDisplayOddTrace(false));
    std::vector<int> shown;
    for (int channel = 1; channel <= 24; ++channel)
        if (traces.IsChannelDisplayed(channel, ChannelFlag::kPresent))
            shown.push_back(channel);
    EXPECT_THAT(shown, ElementsAre(2, 8, 14));
    EXPECT_FALSE(traces.IsChannelDisplayed(2, 0));
    EXPECT_TRUE(traces.IsChannelDisplayed(21, ChannelFlagsOf(ChannelMode::Aux)));
    EXPECT_TRUE(traces.DisplayDataOnly());
    EXPECT_FALSE(traces.IsChannelDisplayed(2, ChannelFlagsOf(ChannelMode::Pilot)));
}

TEST(DispParams, TheStoreKeepsASetWithItsScript)
{
    DispParams saved;
    saved.m_ShadedColor = 0x123456;
    saved.m_iCorrelationType = CorrelationType::RandomSource;
    saved.m_TraceTypeDisp.m_ChannelSelect.SetText("3-5");
    saved.m_CmdScript.Add(std::make_unique<CHighPassFilter>());
    saved.m_CmdScript.Add(std::make_unique<CLowPassFilter>());
    saved.m_CmdScript.Add(std::make_unique<CStopBandFilter>())->SetEnable(false);
    // The store takes an empty text for a missing one.
    saved.m_PilotHighPassFilter.m_sName = saved.m_PilotLowPassFilter.m_sName = saved.m_PilotStopBandFilter.m_sName =
        "f";
    CIniStore store;
    ASSERT_TRUE(saved.SaveParams(store, "S", "p"));
    store.SetString("S", "p.m_CmdScript<1><Object>", "CUnknown");

    DispParams loaded;
    EXPECT_TRUE(loaded.LoadParams(store, "S", "p"));
    EXPECT_EQ(loaded.m_ShadedColor, 0x123456u);
    EXPECT_EQ(loaded.m_iCorrelationType, CorrelationType::RandomSource);
    EXPECT_TRUE(loaded.m_TraceTypeDisp.IsEqual(saved.m_TraceTypeDisp));
    ASSERT_EQ(loaded.m_CmdScript.GetCount(), 2);
    EXPECT_TRUE(loaded.m_CmdScript.GetAt(1)->IsEqual(*saved.m_CmdScript.GetAt(2)));

    EXPECT_TRUE(DispParams().SaveParams(store, "S", "p"));
    EXPECT_EQ(store.FindEntry("S", "p.m_CmdScript<0><Object>"), nullptr);
    EXPECT_FALSE(loaded.LoadParams(store, "S", "other"));
}

TEST(SideLogs, TheNavigationLogGrowsAndTheTestLogStartsAnew)
{
    SideLogs logs;
    std::filesystem::create_directories(ResolvePath("C:\\"));
    for (const char* line : {"a", "b"}) {
        logs.ReopenSideLogs("C:\\Survey.0001.log", true);
        EXPECT_TRUE(logs.navigation.Write(line) && logs.serialTest.Write(line));
    }
    logs.ReopenSideLogs("C:\\Survey.0001.log", false);
    EXPECT_FALSE(logs.serialTest.Write("c"));
    EXPECT_EQ(ReadTextFile(ResolvePath("C:\\Survey.0001.Nav.txt")), "ab");
    EXPECT_EQ(ReadTextFile(ResolvePath("C:\\Survey.0001.SerialStrInTest.txt")), "b");
}

} // namespace
