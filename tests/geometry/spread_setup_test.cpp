#include "geometry/setup/geometry_dlg.h"
#include "geometry/setup/geophone_interval_dlg.h"
#include "geometry/setup/spread_table.h"
#include "model/config/init_info.h"
#include "model/params/params.h"
#include "support/dialogs/dialog_driver.h"
#include "support/records/test_records.h"

namespace {

CInitInfo System(int channels)
{
    CInitInfo system;
    system.m_nNumChannels = channels;
    return system;
}

// Phones at 10, 20, ... in hundredths of a metre times 100, so at 10 m apart.
CParams Spread(int channels, bool descending = false)
{
    CParams params;
    for (int i = 0; i < channels; ++i)
        params.m_iPhoneLocation[i] = (descending ? channels - i : i + 1) * 1000;
    params.m_GeophonesLocation.m_fGeophoneInterval = 10;
    params.m_GainStyle = GainStyle::Individual;
    return params;
}

std::vector<int> Positions(const CParams& params, int channels)
{
    return {params.m_iPhoneLocation.begin(), params.m_iPhoneLocation.begin() + channels};
}

} // namespace

TEST(SpreadTable, ShowsADescendingSpreadAscendingAndStoresEachColumnOnItsOwnChannel)
{
    CParams params = Spread(4, true);
    params.m_iGainNdx[0] = kHighGainNdx;
    SpreadTable table(params, 4, nullptr);
    ASSERT_TRUE(table.IsReversed());
    EXPECT_EQ(table[0].number, 4);
    EXPECT_EQ(table[0].position, 1000);
    EXPECT_EQ(table[3].gain, kHighGainNdx);

    table.Store();
    EXPECT_EQ(Positions(params, 4), (std::vector{4000, 3000, 2000, 1000}));
    EXPECT_EQ(params.m_iGainNdx[0], kHighGainNdx);
}

TEST(SpreadTable, AFileRecordOfADescendingSpreadIsStoredBackUnmirrored)
{
    const auto record = MakeTestRecord(4, 16);
    record->m_ReceiverLocations.assign({40, 30, 20, 10});
    CParams params = Spread(4);
    SpreadTable table(params, 4, record.get());
    ASSERT_TRUE(table.IsReversed());
    table.Store();
    EXPECT_THAT(record->m_ReceiverLocations, testing::ElementsAre(40, 30, 20, 10));
}

TEST(SpreadTable, AnIntervalMovesTheNearerEndAndAPositionTheWholeSpread)
{
    CParams params = Spread(6);
    SpreadTable table(params, 6, nullptr);
    ASSERT_TRUE(table.SetInterval(1, 5)); // the left half follows
    EXPECT_EQ(table[0].position, 1500);
    EXPECT_EQ(table[1].position, 2500);
    EXPECT_EQ(table[2].position, 3000);
    ASSERT_TRUE(table.SetInterval(4, 20)); // the right half follows
    EXPECT_EQ(table[5].position, 7000);
    ASSERT_TRUE(table.SetPosition(2, 0));
    EXPECT_EQ(table[0].position, -1500);
    EXPECT_EQ(table[5].position, 4000);
}

TEST(SpreadTable, RefusesWhatWouldLeaveTheStorableRangeAndChangesNothing)
{
    CParams params = Spread(6);
    SpreadTable table(params, 6, nullptr);
    EXPECT_FALSE(table.SetInterval(4, 9'999'999));
    EXPECT_FALSE(table.SetPosition(0, 9'999'990));
    EXPECT_FALSE(table.MoveShot(2e7f));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(table[i].position, (i + 1) * 1000);
}

TEST(SpreadTable, GapsOpenAtTheShotAndCloseAgainWhenStored)
{
    CParams params = Spread(4);
    params.m_iRollType = kRollTypeWithGaps;
    params.m_fLowGap = 1;  // one interval, 10 m
    params.m_fHighGap = 2; // 20 m
    params.m_fShotLocation = 25;
    SpreadTable table(params, 4, nullptr);
    EXPECT_EQ(table[1].position, 2000 - 1000);
    EXPECT_EQ(table[2].position, 3000 + 2000);
    ASSERT_TRUE(table.MoveShot(15));
    EXPECT_EQ(table[1].position, 2000 + 2000);
    table.Store();
    EXPECT_EQ(Positions(params, 4), (std::vector{1000, 2000, 3000, 4000}));
    EXPECT_EQ(params.m_SpreadCenter, 1500);
}

TEST(SpreadTable, RippleSetsTheLaterChannelsButPassesOverSpecialOnes)
{
    CParams params = Spread(5);
    params.m_iChanlMode[2] = ChannelMode::Aux;
    params.m_iGainNdx[2] = kLowGainNdx;
    SpreadTable table(params, 5, nullptr);
    table.SetGain(1, true, true);
    EXPECT_EQ(table[0].gain, params.m_iGainNdx[0]);
    EXPECT_EQ(table[2].gain, kLowGainNdx);
    EXPECT_EQ(table[4].gain, kHighGainNdx);
    table.SetUse(3, ChannelMode::Inactive, true);
    EXPECT_EQ(table[2].use, ChannelMode::Aux);
    EXPECT_EQ(table[4].use, ChannelMode::Inactive);
}

TEST(SpreadTable, WithAuxChannelsShowsTheDataChannelsAndTheLastFour)
{
    CParams params = Spread(36);
    params.m_FirstAuxChanl = 33;
    SpreadTable table(params, 36, nullptr);
    ASSERT_EQ(table.Size(), 28);
    EXPECT_EQ(table[23].number, 24);
    EXPECT_EQ(table[24].number, 33);
    EXPECT_EQ(table[27].number, 36);
}

TEST(GeometryDlg, KeypadEditsAndCancelLeavesTheParameters)
{
    CParams params = Spread(8);
    const CParams before = params;
    const CInitInfo system = System(8);
    {
        CPJGeometryDlg dialog(params, system, nullptr, DataState::MemoryClear);
        DialogDriver ui(dialog);
        ui.Screenshot("geometry_setup");
        EXPECT_EQ(ui.Caption(), "This is geometry of next file to be written");
        EXPECT_EQ(ui.Focused(), "shot");
        ui.Press(Qt::Key_Right); // the shot by one interval
        EXPECT_EQ(ui.Text("shot"), "10");
        ui.Press(Qt::Key_Up);
        EXPECT_EQ(ui.Focused(), "cancel");
        ui.Press(Qt::Key_Down);
        EXPECT_EQ(ui.Focused(), "shot");
        ui.Press(Qt::Key_Down);
        EXPECT_EQ(ui.Focused(), "interval1");
        ui.Press(Qt::Key_End);
        EXPECT_EQ(ui.Focused(), "interval5"); // the last interval, N-2, in the last visible column
        EXPECT_EQ(ui.Text("trace6"), "8");
        ui.Cancel();
    }
    EXPECT_EQ(Positions(params, 8), Positions(before, 8));
    EXPECT_EQ(params.m_fShotLocation, before.m_fShotLocation);
}

TEST(GeometryDlg, GainAndUseKeysFollowTheStyleAndTheChannel)
{
    CParams params = Spread(8);
    params.m_GainStyle = GainStyle::AllHigh;
    params.m_iChanlMode[1] = ChannelMode::Pilot;
    const CInitInfo system = System(8);
    CPJGeometryDlg dialog(params, system, nullptr, DataState::MemoryClear, CPJGeometryDlg::Row::Use);
    DialogDriver ui(dialog);
    EXPECT_EQ(ui.Focused(), "use1");
    ui.Press(Qt::Key_3);
    EXPECT_EQ(ui.Text("warning"), "INVALID INPUT!");
    ui.Press(Qt::Key_4);
    EXPECT_EQ(ui.Text("use1"), "INACTIVE");
    ui.Press(Qt::Key_Right);
    ui.Press(Qt::Key_1);
    EXPECT_EQ(ui.Text("warning"), "PILOT CHANNEL MUST BE CHANGED FROM CORRELATION MENU!");
    ui.Press(Qt::Key_Left);
    ui.Press(Qt::Key_Up); // the style sets the gains of data channels, so that row is passed over
    EXPECT_EQ(ui.Focused(), "position1");
    ASSERT_TRUE(ui.Ok());
    EXPECT_EQ(params.m_iChanlMode[0], ChannelMode::Inactive);
    EXPECT_EQ(params.m_iChanlMode[1], ChannelMode::Pilot);
    EXPECT_TRUE(dialog.UseChanged());
    EXPECT_FALSE(dialog.GainChanged());
}

TEST(GeometryDlg, IndividualGainsRippleAndAFullMemoryLocksThem)
{
    CParams params = Spread(8);
    params.m_bRipple = true;
    const CInitInfo system = System(8);
    {
        CPJGeometryDlg dialog(params, system, nullptr, DataState::MemoryClear, CPJGeometryDlg::Row::Gain);
        DialogDriver ui(dialog);
        EXPECT_EQ(ui.Focused(), "gain1");
        ui.Press(Qt::Key_Right);
        ui.Press(Qt::Key_2);
        EXPECT_EQ(ui.Text("gain2"), "HIGH " + std::to_string(params.GetHighGainDb(1)));
        ui.Press(Qt::Key_9);
        EXPECT_EQ(ui.Text("warning"), "INVALID INPUT!");
        ASSERT_TRUE(ui.Ok());
        EXPECT_TRUE(dialog.GainChanged());
    }
    EXPECT_NE(params.m_iGainNdx[0], kHighGainNdx);
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(params.m_iGainNdx[i], kHighGainNdx) << i;

    CPJGeometryDlg locked(params, system, nullptr, DataState::Unsaved);
    DialogDriver ui(locked);
    ui.Press(Qt::Key_Down);
    ui.Press(Qt::Key_Down);
    ui.Press(Qt::Key_Down); // past the gain and use rows
    EXPECT_EQ(ui.Focused(), "freeze1");
}

TEST(GeometryDlg, AnIntervalTypedAndConfirmedWithOkIsStored)
{
    CParams params = Spread(4);
    const CInitInfo system = System(4);
    CPJGeometryDlg dialog(params, system, nullptr, DataState::MemoryClear, CPJGeometryDlg::Row::Shot);
    DialogDriver ui(dialog);
    ui.Press(Qt::Key_Down);
    ui.Press(Qt::Key_End);
    ui.Type("interval3", "2.5");
    ASSERT_TRUE(ui.Ok());
    EXPECT_EQ(Positions(params, 4), (std::vector{1000, 2000, 3000, 3250}));
}

TEST(GeometryDlg, InFileModeOnlyTheShotAndPositionsReachTheRecord)
{
    const auto record = MakeTestRecord(4, 16);
    record->m_ReceiverLocations.assign({0, 5, 10, 15});
    record->m_fSourceLocation = -5;
    record->m_fBaseInterval = 5;
    CParams params = Spread(4);
    const CParams before = params;
    const CInitInfo system = System(24);
    CPJGeometryDlg dialog(params, system, record.get(), record->GetDataState());
    DialogDriver ui(dialog);
    EXPECT_EQ(ui.Caption(), "This is geometry of last file read in");
    EXPECT_FALSE(ui.IsEnabled("ripple"));
    ui.Press(Qt::Key_Right);
    ASSERT_TRUE(ui.Ok());
    EXPECT_FLOAT_EQ(record->m_fSourceLocation, 0);
    EXPECT_EQ(params.m_fShotLocation, before.m_fShotLocation);
    EXPECT_EQ(Positions(params, 4), Positions(before, 4));
}

TEST(GeophoneInterval, RecomputesFromTheFirstPhoneSteppingOverInvalidOnes)
{
    struct Case {
        bool descending;
        std::vector<int> expected;
    };
    for (const Case& c : {Case{false, {1000, 1500, 1700, 2000}}, Case{true, {2000, 1500, 3000, 1000}}}) {
        CParams params = Spread(4, c.descending);
        params.m_iPhoneLocation[2] = 1700;
        if (c.descending)
            params.m_iPhoneLocation[2] = 3000;
        params.m_iChanlMode[2] = ChannelMode::Invalid;
        ASSERT_TRUE(RecomputeGeophonePositions(params, 4, 5));
        EXPECT_EQ(Positions(params, 4), c.expected) << c.descending;
    }
}

TEST(GeophoneIntervalDlg, AnIntervalThatWouldOverflowThePositionsIsRefused)
{
    CParams params = Spread(24);
    const CParams before = params;
    const CInitInfo system = System(24);
    CGeophoneIntervalDlg dialog(params, system, nullptr);
    DialogDriver ui(dialog);
    ui.Screenshot("geophone_interval");
    ui.Type("interval", "1000000");
    EXPECT_EQ(ui.Refusal(), "Locations must be between -10000000 and 10000000");
    ui.Cancel();
    EXPECT_EQ(Positions(params, 24), Positions(before, 24));
    EXPECT_EQ(params.m_GeophonesLocation.m_fGeophoneInterval, 10);
}

TEST(GeophoneIntervalDlg, AnUnchangedIntervalAsksBeforeRecomputing)
{
    CParams params = Spread(3);
    params.m_iPhoneLocation[2] = 7000;
    const CInitInfo system = System(3);
    for (const BoxAnswer answer : {BoxAnswer::No, BoxAnswer::Yes}) {
        CGeophoneIntervalDlg dialog(params, system, nullptr);
        DialogDriver ui(dialog);
        EXPECT_FALSE(ui.IsVisible("stations"));
        ui.Answer(answer);
        ASSERT_TRUE(ui.Ok());
        EXPECT_THAT(ui.TakeMessages(), testing::ElementsAre(testing::HasSubstr("Geophone Interval Has Not Changed.")));
    }
    EXPECT_EQ(Positions(params, 3), (std::vector{1000, 2000, 3000}));
}

TEST(GeophoneIntervalDlg, AFileRecordOffersNoStationsAndTakesTheInterval)
{
    const auto record = MakeTestRecord(3, 16);
    record->m_ReceiverLocations.assign({0, 1, 2});
    record->m_fBaseInterval = 1;
    record->m_bMetric = true;
    CParams params = Spread(3);
    const CInitInfo system = System(3);
    CGeophoneIntervalDlg dialog(params, system, record.get());
    DialogDriver ui(dialog);
    EXPECT_EQ(ui.Items("displayUnit"), (std::vector<std::string>{"METERS", "FEET"}));
    ui.Type("interval", "2");
    ui.Choose("displayUnit", "FEET");
    ASSERT_TRUE(ui.Ok());
    EXPECT_THAT(record->m_ReceiverLocations, testing::ElementsAre(0, 2, 4));
    EXPECT_FALSE(record->m_bMetric);
    EXPECT_EQ(params.m_GeophonesLocation.m_fGeophoneInterval, 10);
}
