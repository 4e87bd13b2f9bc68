#include "geometry/marine/marine_geometry_dlg.h"
#include "geometry/marine/marine_individual_gain_dlg.h"
#include "geometry/marine/streamer.h"
#include "geometry/setup/crosswell_dlg.h"
#include "geometry/setup/roll_param_dlg.h"
#include "model/params/params.h"
#include "support/dialogs/dialog_driver.h"
#include "support/records/test_records.h"

#include <QListWidget>

using testing::ElementsAre;
using testing::HasSubstr;

TEST(CrosswellDlg, TheSystemsInUseMayNotTakeMoreChannelsThanThereAre)
{
    GeometryParams params;
    params.m_nProfiles = 3;
    params.m_iSystemChanls = {24, 24, 1, 0, 0, 0};
    const GeometryParams before = params;
    CCrosswellDlg dialog(params, 48, true);
    DialogDriver ui(dialog);
    ui.Screenshot("crosswell");
    EXPECT_FALSE(ui.IsVisible("channels4"));
    EXPECT_EQ(ui.Refusal(), "Please enter an integer between 0 and 0.");
    ui.Type("channels1", "0");
    EXPECT_EQ(ui.Refusal(), "Please enter an integer between 1 and 48.");
    ui.Type("channels1", "24");
    ui.Type("channels3", "0");
    ui.Type("sourceDepth", "12.5");
    ui.Cancel();
    EXPECT_EQ(params.m_iSystemChanls, before.m_iSystemChanls);
    EXPECT_EQ(params.m_fSourceDepth, before.m_fSourceDepth);
}

TEST(CrosswellDlg, StoresTheSystemsAndTheSourceStart)
{
    GeometryParams params;
    params.m_nProfiles = 1;
    params.m_iSystemChanls = {24, 0, 0, 0, 0, 0};
    CCrosswellDlg dialog(params, 48, true);
    DialogDriver ui(dialog);
    ui.Choose("profiles", "2");
    EXPECT_TRUE(ui.IsVisible("channels2"));
    ui.Type("channels2", "24");
    ui.Type("depth2", "-3");
    ui.Type("sourceDepth", "12.5");
    ASSERT_TRUE(ui.Ok());
    EXPECT_EQ(params.m_nProfiles, 2);
    EXPECT_EQ(params.m_iSystemChanls[1], 24);
    EXPECT_FLOAT_EQ(params.m_fReceiverDepth[1], -3);
    EXPECT_FLOAT_EQ(params.m_fInitSourceDepth, 12.5);
}

TEST(CrosswellDlg, AFixedShareOutCannotBeEdited)
{
    GeometryParams params;
    CCrosswellDlg dialog(params, 12, false);
    DialogDriver ui(dialog);
    EXPECT_FALSE(ui.IsEnabled("profiles"));
    EXPECT_FALSE(ui.IsEnabled("channels1"));
    EXPECT_TRUE(ui.Ok());
}

TEST(RollParamDlg, AsksOnlyWhenTheShotAndSpreadIncrementsDiffer)
{
    GeometryParams params;
    {
        CMiniRollParamDlg dialog(params, nullptr);
        DialogDriver ui(dialog);
        ui.Screenshot("roll_parameters");
        EXPECT_EQ(ui.Caption(), "Roll Parameters");
        ui.Type("shotIncrement", "2");
        ui.Type("spreadIncrement", "2");
        ui.Choose("autoRoll", "Enable Auto Roll Down/Left");
        ASSERT_TRUE(ui.Ok());
        EXPECT_TRUE(ui.TakeMessages().empty());
    }
    EXPECT_EQ(params.m_iChannelAutoRollOnAutoSave, AutoRoll::LeftOrDown);
    CMiniRollParamDlg dialog(params, nullptr);
    DialogDriver ui(dialog);
    ui.Type("shotIncrement", "2.5");
    ui.Answer(BoxAnswer::No);
    EXPECT_THAT(ui.Refusal(), HasSubstr("active spread is not equal to shot increment"));
    ui.Answer(BoxAnswer::Yes);
    EXPECT_TRUE(ui.Ok());
    EXPECT_FLOAT_EQ(params.m_fShotIncrement, 2.5);
}

TEST(RollParamDlg, AFileRecordShowsTheShotIncrementAlone)
{
    GeometryParams params;
    const auto record = MakeTestRecord(4, 16);
    CMiniRollParamDlg dialog(params, record.get());
    DialogDriver ui(dialog);
    EXPECT_EQ(ui.Caption(), "This is geometry information of last file read in");
    EXPECT_THROW(ui.Find("spreadIncrement"), std::runtime_error);
    ui.Type("shotIncrement", "3");
    EXPECT_TRUE(ui.Ok());
    EXPECT_TRUE(ui.TakeMessages().empty());

    for (const DataState saved : {DataState::SavedAfterDiskRead, DataState::SavedAfterTapeRead}) {
        record->SetDataState(saved);
        CMiniRollParamDlg again(params, record.get());
        EXPECT_EQ(again.windowTitle().toStdString(), "This is geometry information of last file read in and saved");
    }
}

TEST(Streamer, SharesTheChannelsOutAndLaysThemAlongTheLine)
{
    MarineGeometry layout;
    layout.hydrophoneChoice = 1; // 24
    layout.auxChoice = 2;
    layout.groupSpacingChoice = 2; // 6.25 m
    layout.shotToReceiverOffset = 10;
    std::vector<Streamer::Channel> channels(28);
    Streamer streamer(layout, channels, 0, GainStyle::AllLow, 1);
    EXPECT_EQ(streamer.HydrophoneText(), "Using Channel\n 1 to 24");
    EXPECT_EQ(streamer.AuxText(), "Using Channel\n 25 to 26");
    EXPECT_EQ(streamer.TotalSpacingText(), "Total Spacing\n143.7500 m");
    const auto& laid = streamer.Channels();
    EXPECT_FLOAT_EQ(laid[0].position, 10);
    EXPECT_FLOAT_EQ(laid[23].position, 10 + 23 * 6.25f);
    EXPECT_FLOAT_EQ(laid[24].position, -6.25f);
    EXPECT_FLOAT_EQ(laid[25].position, -6.25f - 3.125f);
    EXPECT_FLOAT_EQ(laid[26].position, -9.375f - 12.5f);
    EXPECT_EQ(laid[24].mode, ChannelMode::Aux);
    EXPECT_EQ(laid[27].mode, ChannelMode::Inactive);

    Streamer few(layout, std::vector<Streamer::Channel>(24), 0, GainStyle::AllLow, 1);
    EXPECT_EQ(few.AuxText(), "No AUX Available");
    layout.hydrophoneChoice = 0;
    Streamer twelve(layout, std::vector<Streamer::Channel>(24), 0, GainStyle::AllLow, 1);
    EXPECT_EQ(twelve.TotalSpacingText(), "Total Spacing\n68.7500 m");
}

TEST(Streamer, DeadMarksSurviveDistancesButNotANewShareOut)
{
    MarineGeometry layout;
    Streamer streamer(layout, std::vector<Streamer::Channel>(24), 0, GainStyle::Taper, 2);
    streamer.SetDead(3, true);
    EXPECT_EQ(streamer.Channels()[0].gain, kLowGainNdx); // within two groups of the shot
    EXPECT_EQ(streamer.Channels()[5].gain, kHighGainNdx);
    layout = streamer.Layout();
    layout.shotToReceiverOffset = 50;
    streamer.Apply(layout);
    EXPECT_EQ(streamer.Channels()[3].mode, ChannelMode::Inactive);
    EXPECT_EQ(streamer.Channels()[0].gain, kHighGainNdx);
    layout.hydrophoneChoice = 0;
    streamer.Apply(layout);
    EXPECT_EQ(streamer.Channels()[3].mode, ChannelMode::Data);
    EXPECT_EQ(streamer.Channels()[12].mode, ChannelMode::Inactive);
}

TEST(MarineGeometryDlg, StoresTheStreamerAndCancelChangesNothing)
{
    CParams params;
    params.m_SurveyType = SurveyType::Marine;
    const CParams before = params;
    {
        CMarineGeometryDlg dialog(params, 26);
        DialogDriver ui(dialog);
        ui.Choose("aux", "2");
        ui.SetChecked("showDead");
        ui.Screenshot("marine_geometry");
        EXPECT_EQ(ui.Text("auxUsed"), "Using Channel\n 25 to 26");
        EXPECT_EQ(ui.Items("channelList").size(), 26u);
        ui.Cancel();
    }
    EXPECT_EQ(params.m_MarineGeometry, before.m_MarineGeometry);
    EXPECT_EQ(params.m_iChanlMode, before.m_iChanlMode);

    CMarineGeometryDlg dialog(params, 26);
    DialogDriver ui(dialog);
    ui.Choose("aux", "1");
    ui.Choose("spacing", "Other");
    ui.Type("spacingCustom", "1001");
    EXPECT_THAT(ui.Refusal(), HasSubstr("1000"));
    ui.Type("spacingCustom", "10");
    ASSERT_TRUE(ui.Ok());
    EXPECT_EQ(params.m_MarineGeometry.auxChannels, 1);
    EXPECT_FLOAT_EQ(params.m_MarineGeometry.groupSpacing, 10);
    EXPECT_EQ(params.m_iChanlMode[24], ChannelMode::Aux);
    EXPECT_EQ(params.m_iChanlMode[25], ChannelMode::Inactive);
    EXPECT_EQ(params.m_iPhoneLocation[1], 1000);
}

TEST(MarineIndividualGainDlg, AMarkMeansHighGain)
{
    CParams params;
    params.m_MarineGeometry.hydrophones = 2;
    params.m_MarineGeometry.firstAuxAvailable = 3;
    params.m_MarineGeometry.lastAuxAvailable = 3;
    params.m_iGainNdx[0] = kHighGainNdx;
    params.m_iGainNdx[1] = kLowGainNdx;
    CMarineIndividualGainDlg dialog(params, 4);
    DialogDriver ui(dialog);
    EXPECT_THAT(ui.Items("channels"), ElementsAre("Hydrophone   1", "Hydrophone   2", "AUX   3"));
    auto& list = ui.Find<QListWidget>("channels");
    list.item(0)->setCheckState(Qt::Unchecked);
    list.item(2)->setCheckState(Qt::Checked);
    ASSERT_TRUE(ui.Ok());
    EXPECT_EQ(params.m_iGainNdx[0], kLowGainNdx);
    EXPECT_EQ(params.m_iGainNdx[2], kHighGainNdx);
}
