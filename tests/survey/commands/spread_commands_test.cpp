#include "geometry/spread/geometry_tool_bar.h"
#include "survey/commands/acquisition_commands.h"
#include "survey/frame/spread_bridge.h"

#include "support/dialogs/dialog_driver.h"
#include "survey_fixture.h"

#include <QComboBox>
#include <QScrollBar>

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// One line of units of `boards` boards each, 8 channels to a board. A unit of 0 boards has no channels.
void LayOut(Survey& survey, std::initializer_list<int> units)
{
    CInitInfo& config = survey.config;
    CBrenloSegment& line = config.m_Lines[0];
    int board = 0;
    int unit = 0;
    for (const int boards : units) {
        CBrenlo& box = line.m_Units[static_cast<std::size_t>(unit++)];
        box.m_nFirstBoard = board;
        box.m_nNumBoards = box.m_nNumSlaves = std::max(boards, 1);
        box.m_nNumChannels = boards * 8;
        box.m_nFirstChannel = board * 8;
        for (int b = 0; b < std::max(boards, 1); ++b)
            line.m_Boards[static_cast<std::size_t>(board + b)].m_nChannels = boards > 0 ? 8 : 0;
        board += std::max(boards, 1);
    }
    line.m_nNumBrenlos = unit;
    line.m_nNumQuarvels = line.m_nNumSlaves = board;
    config.m_nNumSlaves = config.m_nNumQuarvels = board;
    config.NumberChannels();
}

CGeometryStatic& SpreadDisplay(Survey& survey)
{
    return survey.frame.GeometryBar().Display();
}

void Select(Survey& survey, int first, int last)
{
    SpreadContext& context = SpreadDisplay(survey).Context();
    for (int c = first; c <= last; ++c)
        context.selected[static_cast<std::size_t>(c)] = true;
    context.UpdateAnySelected();
}

std::vector<int> InactiveChannels(Survey& survey)
{
    std::vector<int> inactive;
    for (int c = 0; c < survey.Params().m_nChannels; ++c)
        if (survey.Params().m_iChanlMode[static_cast<std::size_t>(c)] == ChannelMode::Inactive)
            inactive.push_back(c);
    return inactive;
}

} // namespace

TEST(SpreadCommands, ASelectionCommandActsOnTheSelectedChannelsAndClearsTheSelection)
{
    Survey survey(24);
    Select(survey, 8, 15);
    survey.frame.RunCommand(CommandId::DisableSelection);
    EXPECT_THAT(survey.boards.Take(), Contains("SetActiveChanls"));
    EXPECT_THAT(InactiveChannels(survey), ElementsAre(8, 9, 10, 11, 12, 13, 14, 15));
    EXPECT_FALSE(SpreadDisplay(survey).Context().anySelected);

    // With nothing selected the command has nothing to do, and tells the boards nothing.
    survey.frame.RunCommand(CommandId::EnableSelection);
    EXPECT_THAT(survey.boards.Take(), IsEmpty());
    EXPECT_THAT(InactiveChannels(survey), ElementsAre(8, 9, 10, 11, 12, 13, 14, 15));
}

TEST(SpreadCommands, AUnitCommandActsOnTheUnitsChannelsInTheRecordsOrder)
{
    Survey survey(24);
    LayOut(survey, {1, 1, 1});
    survey.config.m_bEnableChannelMapping = survey.config.m_bEnableAdvancedChannelMap = true;
    survey.config.m_strChannelOrder = "24-1";
    ASSERT_TRUE(survey.config.ApplyChannelMapping());
    SpreadContext& context = SpreadDisplay(survey).Context();
    context.line = 0;
    context.unit = 0;
    survey.frame.RunCommand(CommandId::UnitToInactive);
    EXPECT_THAT(InactiveChannels(survey), ElementsAre(16, 17, 18, 19, 20, 21, 22, 23));
    EXPECT_THAT(survey.boards.Take(), Contains("SetActiveChanls"));

    context.unit = 1;
    survey.frame.RunCommand(CommandId::UnitAsMasterTrigger);
    EXPECT_EQ(survey.Params().m_iMasterTriggerQuarvelLine, 1);
    EXPECT_EQ(survey.Params().m_iMasterTriggerBrenloId, 2);
    EXPECT_THAT(survey.boards.Take(), Contains("SetMasterTrigger"));
}

TEST(SpreadCommands, AUnitWithoutChannelsIgnoresEveryChannelCommand)
{
    Survey survey(16);
    LayOut(survey, {1, 0, 1});
    SpreadDisplay(survey).Context().unit = 1;
    for (const CommandId id : {CommandId::UnitToData, CommandId::UnitToInactive, CommandId::DisableUnit,
                               CommandId::FreezeUnit, CommandId::UnitHighGain})
        survey.frame.RunCommand(id);
    EXPECT_THAT(survey.boards.Take(), IsEmpty());
    EXPECT_THAT(InactiveChannels(survey), IsEmpty());
}

TEST(SpreadCommands, ItemsAreDisabledWhereTheSurveyForbidsThem)
{
    Survey survey(24);
    CParams& p = survey.Params();
    p.m_iAcqCorrelationType = CorrelationType::RandomSource;
    p.m_GainStyle = GainStyle::Taper;
    p.m_nClateMode = StackMode::Replace;
    for (const CommandId id :
         {CommandId::ChannelToPilot, CommandId::ChannelHighGain, CommandId::SelectionLowGain, CommandId::UnitHighGain,
          CommandId::FreezeChannel, CommandId::UnfreezeSelection, CommandId::FreezeUnit})
        EXPECT_FALSE(survey.frame.IsEnabled(id)) << static_cast<int>(id);
    p.m_iAcqCorrelationType = CorrelationType::Standard;
    p.m_GainStyle = GainStyle::Individual;
    p.m_nClateMode = StackMode::StackOnly;
    for (const CommandId id : {CommandId::ChannelToPilot, CommandId::ChannelHighGain, CommandId::FreezeUnit})
        EXPECT_TRUE(survey.frame.IsEnabled(id)) << static_cast<int>(id);
    EXPECT_TRUE(survey.frame.IsEnabled(CommandId::NoiseSuppression));
}

TEST(SpreadCommands, ZoomSelectsItsListItemAndScrollPageAndIsChecked)
{
    Survey survey(24);
    survey.frame.RunCommand(CommandId::Zoom25);
    CGeometryToolBarDlg& bar = survey.frame.GeometryBar();
    EXPECT_EQ(bar.findChild<QComboBox*>("zoom")->currentIndex(), 6);
    EXPECT_EQ(bar.ScrollBar().pageStep(), 4);
    EXPECT_TRUE(survey.frame.IsChecked(CommandId::Zoom25));
    EXPECT_FALSE(survey.frame.IsChecked(CommandId::Zoom1));
}

TEST(SpreadCommands, HideGraphLeavesAGraphThatIsPlottedEachShot)
{
    Survey survey(24);
    CNoiseSuppressionFilter& filter = survey.Params().m_NoiseSuppressionFilter;
    filter.m_bPlotOnce = true;
    filter.SetAutoPlotRmsValue(true);
    survey.frame.RunCommand(CommandId::HideThresholdGraph);
    EXPECT_TRUE(filter.m_bPlotOnce);
    survey.frame.RunCommand(CommandId::PlotThresholdEachShot);
    EXPECT_FALSE(filter.GetAutoPlotRmsValue());
    survey.frame.RunCommand(CommandId::HideThresholdGraph);
    EXPECT_FALSE(filter.m_bPlotOnce);
}

// The graph is drawn from the shot in memory or a SEG-2 file read back, never from a record of another format; the
// record is held only while it is read.
TEST(SpreadCommands, RefreshGraphReadsTheShotInMemoryOrASeg2File)
{
    const struct {
        DataState state;
        FileType type;
        bool read;
    } cases[] = {
        {DataState::MemoryClear, FileType::Seg2, false},
        {DataState::Unsaved, FileType::Seg2, true},
        {DataState::ReadFromDisk, FileType::Seg2, true},
        {DataState::ReadFromDisk, FileType::SegY, false},
    };
    for (const auto& c : cases) {
        Survey survey(24);
        CSeisData& record = survey.pool.At(1);
        survey.Params().m_iCurDataNdx = 1;
        record.SetDataState(c.state);
        record.m_fileType = c.type;
        // Reading the block starts with the search for the slope's channels, which this spread of no usable
        // channel leaves at -1.
        CNoiseSuppressionFilter& filter = survey.Params().m_NoiseSuppressionFilter;
        filter.m_iFirstChannelNdxUsedForSlopeComputation = 99;
        survey.frame.RunCommand(CommandId::RefreshThresholdGraph);
        EXPECT_EQ(filter.m_iFirstChannelNdxUsedForSlopeComputation != 99, c.read) << static_cast<int>(c.state);
        EXPECT_EQ(record.GetInUseFlags(), 0u);
    }
}

TEST(SpreadCommands, ADraggedCurveSetsTheOffsetAndTellsTheBoardsOnce)
{
    Survey survey(24);
    EXPECT_TRUE(SetNoiseSuppressionOffset(survey.doc, 37.5f));
    EXPECT_FLOAT_EQ(survey.Params().m_NoiseSuppressionFilter.GetThresholdUserOffsetInPercent(), 37.5f);
    EXPECT_THAT(survey.boards.Take(), ElementsAre("SetNoiseSuppression"));
}

TEST(SpreadCommands, ViewGeometryToolBarShowsAndHidesTheBarAndKeepsTheSetting)
{
    Survey survey(24);
    survey.frame.show();
    survey.frame.ShowGeometryToolBar(false);
    survey.frame.RunCommand(CommandId::ViewGeometryToolBar);
    EXPECT_TRUE(survey.frame.IsGeometryToolBarShown());
    EXPECT_TRUE(survey.config.m_Windows.m_bShowGeometryToolBar);
    EXPECT_TRUE(SpreadDisplay(survey).IsTimerRunning());
    survey.frame.RunCommand(CommandId::ViewGeometryToolBar);
    EXPECT_FALSE(survey.frame.IsGeometryToolBarShown());
    EXPECT_FALSE(survey.config.m_Windows.m_bShowGeometryToolBar);
    EXPECT_FALSE(SpreadDisplay(survey).IsTimerRunning());
}

// Once polls go unanswered every board counts as failed; while the polling has found nothing, none is judged.
TEST(DriverSpreadStatus, ABoardIsJudgedOnlyWhileThePollingRaisesItsAlarm)
{
    Survey survey(24);
    LayOut(survey, {1, 1, 1});
    const DriverSpreadStatus status(survey.driver);
    StatusAlarmState& state = survey.driver.StatusState();
    EXPECT_EQ(status.BoardLevel(0, 1), StatusLevel::Ok);
    EXPECT_FALSE(status.AnyFinding());
    state.failure = true;
    state.alarm = true;
    for (int board = 0; board < 3; ++board)
        EXPECT_EQ(status.BoardLevel(0, board), StatusLevel::Error) << board;
    EXPECT_TRUE(status.CommunicationFailed());
}
