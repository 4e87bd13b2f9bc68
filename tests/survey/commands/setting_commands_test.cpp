#include "core/logging/line_writer.h"
#include "survey/commands/acquisition_commands.h"
#include "survey/commands/channel_commands.h"
#include "survey/commands/geometry_commands.h"
#include "survey/commands/setting_sequence.h"
#include "survey/log/setup_writers.h"

#include "support/dialogs/dialog_driver.h"
#include "survey_fixture.h"

#include <QTest>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// Every stored member, for comparing two sets.
std::string Dump(const CParams& params)
{
    std::string dump;
    params.DumpParameterValues(LineWriter::Into(dump), "\n");
    return dump;
}

// Puts an unsaved shot into memory.
void ShootInto(Survey& survey)
{
    RecordHold hold = survey.pool.AllocateDataElement(InUse::kShotWindow);
    hold->SetDataState(DataState::Unsaved);
    survey.Params().m_iCurDataNdx = hold.Index();
    hold.Release(); // the pool keeps the record; the test only points at it
}

} // namespace

TEST(ConfirmMemoryClear, AsksOnlyWhatWouldBeLostAndClearsWhatTheOperatorAgreed)
{
    struct Case {
        const char* name;
        bool shot;
        int stack;
        bool frozen;
        std::vector<BoxAnswer> answers;
        bool goesOn;
        std::size_t questions;
        bool cleared;
        bool stillFrozen;
    };
    for (const Case& c : {
             Case{"nothing to lose", false, 0, false, {}, true, 0, false, false},
             Case{"frozen over an empty memory, kept", false, 0, true, {BoxAnswer::No}, true, 1, false, true},
             Case{"frozen over an empty memory, cleared", false, 0, true, {BoxAnswer::Yes}, true, 1, true, false},
             Case{"a shot, declined", true, 0, false, {BoxAnswer::No}, false, 1, false, false},
             Case{"a stack, cleared", false, 2, false, {BoxAnswer::Yes}, true, 1, true, false},
             Case{"a shot and frozen channels, kept",
                  true,
                  0,
                  true,
                  {BoxAnswer::Yes, BoxAnswer::No},
                  true,
                  2,
                  true,
                  true},
         }) {
        Survey survey;
        if (c.shot)
            ShootInto(survey);
        survey.Params().m_iStackCount = c.stack;
        survey.Params().m_iFreeze[3] = c.frozen;
        ModalWindows boxes;
        for (const BoxAnswer answer : c.answers)
            boxes.Answer(answer);
        EXPECT_EQ(ConfirmMemoryClear(survey.doc), c.goesOn) << c.name;
        EXPECT_EQ(boxes.TakeMessages().size(), c.questions) << c.name;
        const auto sent = survey.boards.Take();
        EXPECT_EQ(std::ranges::count(sent, "ClearAcqMemory"), c.cleared ? 1 : 0) << c.name;
        EXPECT_EQ(survey.Params().m_iFreeze[3], c.stillFrozen) << c.name;
    }
}

TEST(SettingCommands, WhileArmedTheBoardsSeeDisarmParametersArm)
{
    Survey survey;
    survey.doc.ToggleArm();
    survey.boards.Take();
    ModalWindows windows;
    windows.OnDialog([](DialogDriver& ui) {
        ui.Choose("interval", "0.500 ms");
        ui.Type("recordLength", "1.024");
        ui.Ok();
    });
    ASSERT_TRUE(EditAcqTiming(survey.doc));
    EXPECT_THAT(survey.boards.Take(), ElementsAre("Disarm", "SetAcqs", "ClearAcqMemory", "Arm"));
    EXPECT_EQ(survey.Params().m_nRecordLen, 2048);
    EXPECT_TRUE(survey.doc.IsArmed());
}

TEST(SettingCommands, NoToTheMemoryQuestionOrCancelChangesNothingAndRearms)
{
    Survey survey;
    ShootInto(survey);
    survey.doc.ToggleArm();
    survey.boards.Take();
    const std::string before = Dump(survey.Params());
    ModalWindows windows;
    for (bool (*command)(CLogDoc&) :
         {EditAcqTiming, EditAcqFilters, EditCorrelation, EditStackOptions, EditAdvancedOptions, SpecifyChannels}) {
        windows.Answer(BoxAnswer::No);
        EXPECT_FALSE(command(survey.doc));
    }
    EXPECT_EQ(Dump(survey.Params()), before);
    survey.boards.Take();

    // With nothing in memory the dialogs open, and Cancel leaves the parameters too.
    survey.Params().m_iCurDataNdx = -1;
    for (int i = 0; i < 4; ++i)
        windows.OnDialog([](DialogDriver& ui) { ui.Cancel(); });
    for (bool (*command)(CLogDoc&) : {EditAcqTiming, EditCorrelation, EditStackOptions, EditGeophoneInterval})
        EXPECT_FALSE(command(survey.doc));
    EXPECT_EQ(Dump(survey.Params()), before);
    const auto sent = survey.boards.Take();
    EXPECT_EQ(std::ranges::count(sent, "Disarm"), std::ranges::count(sent, "Arm"));
    EXPECT_TRUE(survey.doc.IsArmed());
}

TEST(DisplayCorrelation, GoesToTheAcquisitionsCorrelationOnlyWhenTheOperatorAsksAndElseOpensOnTheDisplays)
{
    constexpr const char* kDisplay = "Display Correlation Parameters";
    constexpr const char* kAcquisition = "Acquisition Correlation Parameters";
    struct Case {
        const char* name;
        CorrelationType acquisition;
        int pilot;
        std::optional<DataState> record; // none: nothing in memory
        std::vector<BoxAnswer> answers;
        const char* opens;
    };
    for (const Case& c : {
             Case{"the acquisition correlates, the operator goes there",
                  CorrelationType::Standard,
                  5,
                  std::nullopt,
                  {BoxAnswer::Yes},
                  kAcquisition},
             Case{"the acquisition correlates, the operator stays",
                  CorrelationType::Standard,
                  5,
                  std::nullopt,
                  {BoxAnswer::No},
                  kDisplay},
             Case{"a record read from disk is not asked about",
                  CorrelationType::Standard,
                  5,
                  DataState::ReadFromDisk,
                  {},
                  kDisplay},
             Case{"no pilot, the operator assigns one",
                  CorrelationType::None,
                  0,
                  std::nullopt,
                  {BoxAnswer::Yes},
                  kAcquisition},
             Case{"nothing to ask", CorrelationType::None, 5, std::nullopt, {}, kDisplay},
         }) {
        Survey survey;
        CParams& p = survey.Params();
        p.m_SurveyType = SurveyType::Land;
        p.m_iAcqCorrelationType = c.acquisition;
        p.m_PilotChanl = c.pilot;
        if (c.record) {
            ShootInto(survey);
            survey.pool.At(p.m_iCurDataNdx.Get()).SetDataState(*c.record);
        }
        ModalWindows windows;
        for (const BoxAnswer answer : c.answers)
            windows.Answer(answer);
        std::string opened;
        windows.OnDialog([&opened](DialogDriver& ui) {
            opened = ui.Caption();
            ui.Cancel();
        });
        EXPECT_FALSE(EditDisplayCorrelation(survey.doc)) << c.name;
        EXPECT_EQ(windows.TakeMessages().size(), c.answers.size()) << c.name;
        EXPECT_EQ(opened, c.opens) << c.name;
    }

    Survey marine;
    marine.Params().m_SurveyType = SurveyType::Marine;
    ModalWindows none;
    EXPECT_FALSE(EditDisplayCorrelation(marine.doc));
    EXPECT_THAT(none.TakeMessages(), IsEmpty());
}

TEST(SettingCommands, StackPolarityIsLoggedOnlyInStackMode)
{
    Survey survey;
    survey.Params().m_nClateMode = StackMode::StackOnly;
    ASSERT_TRUE(ToggleStackPolarity(survey.doc));
    EXPECT_FALSE(survey.Params().m_bStackPolarityPositive);
    EXPECT_THAT(survey.boards.Take(), ElementsAre("SetAcqs"));
    const std::size_t lines = survey.doc.Log().LineCount();
    ASSERT_GT(lines, 0u);
    EXPECT_EQ(survey.doc.Log().LineText(lines - 1), "Stack Polarity Negative\n");
    survey.Params().m_nClateMode = StackMode::AfterCorrelation;
    ToggleStackPolarity(survey.doc);
    EXPECT_EQ(survey.doc.Log().LineCount(), lines);
}

// The log says whether the operator is asked after each shot: with an unstack delay, and unless the stack is saved
// only when complete.
TEST(SettingCommands, TheStackModeLogSaysWhetherTheUnstackQuestionComes)
{
    struct Case {
        bool autoSave, intermediate;
        int delay;
        const char* line;
    };
    for (const Case& c : {Case{true, true, 15, "Unstack option is enable and wait 15 seconds for user input\n"},
                          Case{false, false, 15, "Unstack option is enable and wait 15 seconds for user input\n"},
                          Case{true, false, 15, "Unstack option is disable.\n"},
                          Case{false, true, 0, "Unstack option is disable.\n"}}) {
        Survey survey;
        CParams& p = survey.Params();
        p.m_nClateMode = StackMode::StackOnly;
        p.m_bAutoSave = c.autoSave;
        p.m_bSendEveryShots = c.intermediate;
        p.m_iUnstackDelay = c.delay;
        LogStackMode(survey.doc);
        const std::size_t lines = survey.doc.Log().LineCount();
        ASSERT_GE(lines, 2u);
        EXPECT_EQ(survey.doc.Log().LineText(lines - 2), c.line) << c.autoSave << c.intermediate << " delay " << c.delay;
    }
}

TEST(Roll, RightTwiceAndLeftTwiceBringsEverythingBack)
{
    Survey survey(24);
    CParams& p = survey.Params();
    p.m_fShotIncrement = 1;
    p.m_iChannelRollIncrement = 1;
    p.m_GeophonesLocation.m_fGeophoneInterval = 5;
    p.m_GainStyle = GainStyle::Roll;
    p.m_CenterIncr = 500;
    p.m_bRollWacker = false;
    for (int i = 20; i < 24; ++i)
        p.m_iChanlMode[i] = ChannelMode::Inactive;
    const auto modes = p.m_iChanlMode;
    const float shot = p.m_fShotLocation;
    const int centre = p.m_SpreadCenter;

    ASSERT_TRUE(Roll(survey.doc, RollDirection::RightOrUp, RollCause::Operator));
    ASSERT_TRUE(Roll(survey.doc, RollDirection::RightOrUp, RollCause::Operator));
    EXPECT_FLOAT_EQ(p.m_fShotLocation, shot + 10);
    EXPECT_EQ(p.m_SpreadCenter, centre + 1000);
    EXPECT_EQ(p.m_iChanlMode[0], ChannelMode::Inactive);
    EXPECT_EQ(p.m_iChanlMode[1], ChannelMode::Inactive);
    EXPECT_EQ(p.m_iChanlMode[2], ChannelMode::Data);
    ASSERT_TRUE(Roll(survey.doc, RollDirection::LeftOrDown, RollCause::Operator));
    ASSERT_TRUE(Roll(survey.doc, RollDirection::LeftOrDown, RollCause::SavedShot));
    EXPECT_FLOAT_EQ(p.m_fShotLocation, shot);
    EXPECT_EQ(p.m_SpreadCenter, centre);
    EXPECT_EQ(p.m_iChanlMode, modes);
    const auto lines = survey.doc.Log().LineCount();
    EXPECT_EQ(survey.doc.Log().LineText(lines - 3), "Roll Left/Down.\n");
}

TEST(Roll, ANegativeIncrementStillRollsInTheDirectionAsked)
{
    Survey survey(8);
    CParams& p = survey.Params();
    p.m_iChannelRollIncrement = -2;
    p.m_bRollWacker = false;
    p.m_iChanlMode[7] = ChannelMode::Inactive;
    ASSERT_TRUE(Roll(survey.doc, RollDirection::RightOrUp, RollCause::Operator));
    EXPECT_EQ(p.m_iChanlMode[1], ChannelMode::Inactive);
    EXPECT_EQ(p.m_iChanlMode[7], ChannelMode::Data);
}

TEST(ChannelCommands, DisablingAUnitTurnsOnlyItsDataChannelsInactive)
{
    Survey survey(8);
    CParams& p = survey.Params();
    p.m_iChanlMode[1] = ChannelMode::Aux;
    p.m_iChanlMode[2] = ChannelMode::Pilot;
    p.m_iChanlMode[3] = ChannelMode::Wacker;
    ASSERT_TRUE(SetChannelKind(survey.doc, ChannelKind::Disabled, ChannelRange(0, 7)));
    EXPECT_EQ(p.m_iChanlMode[0], ChannelMode::Inactive);
    EXPECT_EQ(p.m_iChanlMode[1], ChannelMode::Aux);
    EXPECT_EQ(p.m_iChanlMode[2], ChannelMode::Pilot);
    EXPECT_EQ(p.m_iChanlMode[3], ChannelMode::Wacker);
    EXPECT_EQ(p.m_iChanlMode[7], ChannelMode::Inactive);
    EXPECT_THAT(survey.boards.Take(),
                ElementsAre("SetActiveChanls", "SetNoiseSuppression", "ClearAcqMemory", "SetFreezeChanls"));
}

TEST(ChannelCommands, FreezingNeverAsksAndNeverClearsTheMemory)
{
    Survey survey(8);
    ShootInto(survey);
    ModalWindows boxes;
    ASSERT_TRUE(FreezeChannels(survey.doc, ChannelRange(2, 3), true));
    EXPECT_THAT(boxes.TakeMessages(), IsEmpty());
    EXPECT_TRUE(survey.Params().m_iFreeze[3]);
    EXPECT_THAT(survey.boards.Take(), ElementsAre("SetActiveChanls", "SetNoiseSuppression", "SetFreezeChanls"));
}

TEST(GeometryCommands, AShotLocationIsRoundedToTheNearestHundredth)
{
    Survey survey;
    ASSERT_TRUE(SetShotLocation(survey.doc, -1.0f));
    EXPECT_EQ(survey.Params().m_SpreadCenter, -100);
    EXPECT_THAT(survey.boards.Take(), ElementsAre("SetNoiseSuppression"));
    ModalWindows boxes;
    EXPECT_FALSE(SetShotLocation(survey.doc, 2e7f));
    EXPECT_THAT(boxes.TakeMessages(), ElementsAre("Locations must be between -10000000 and 10000000"));
    EXPECT_FLOAT_EQ(survey.Params().m_fShotLocation, -1.0f);
}

TEST(GeometryCommands, TheGeometryOfASeg2FileRecordAsksNothingAndLeavesTheBoards)
{
    Survey survey(4);
    RecordHold hold = survey.pool.AllocateDataElement(InUse::kShotWindow);
    hold->m_fileType = FileType::Seg2;
    hold->m_nChannels = 4;
    hold->m_ReceiverLocations.assign({0, 1, 2, 3});
    hold->SetDataState(DataState::ReadFromDisk);
    survey.Params().m_iCurDataNdx = hold.Index();
    CSeisData& record = *hold;
    hold.Release();
    survey.Params().m_iStackCount = 3; // would otherwise ask
    const std::string before = Dump(survey.Params());
    ModalWindows windows;
    windows.OnDialog([](DialogDriver& ui) {
        EXPECT_EQ(ui.Caption(), "This is geometry of last file read in");
        ui.Press(Qt::Key_Right);
        ui.Ok();
    });
    ASSERT_TRUE(EditGeometry(survey.doc, false));
    EXPECT_THAT(windows.TakeMessages(), IsEmpty());
    EXPECT_THAT(survey.boards.Take(), IsEmpty());
    EXPECT_EQ(Dump(survey.Params()), before);
    EXPECT_FLOAT_EQ(record.m_fSourceLocation, record.m_fBaseInterval);
}

TEST(GeometryCommands, TheStreamerStartsFromTheShotInMetresOnlyOnceTheOperatorAgrees)
{
    Survey survey(26);
    CParams& p = survey.Params();
    p.m_SurveyType = SurveyType::Marine;
    p.m_fShotLocation = 40;
    p.m_GeophonesLocation.m_iGeophoneIntervalUnitForDisplay = LocationUnit::Feet;
    ModalWindows windows;
    windows.OnDialog([](DialogDriver& ui) { ui.Cancel(); });
    EXPECT_FALSE(EditGeometry(survey.doc, false));
    EXPECT_FLOAT_EQ(p.m_fShotLocation, 40);
    EXPECT_EQ(p.m_GeophonesLocation.m_iGeophoneIntervalUnitForDisplay, LocationUnit::Feet);

    windows.OnDialog([](DialogDriver& ui) {
        ui.Choose("aux", "2");
        ui.Ok();
    });
    ASSERT_TRUE(EditGeometry(survey.doc, false));
    EXPECT_FLOAT_EQ(p.m_fShotLocation, 0);
    EXPECT_EQ(p.m_GeophonesLocation.m_iGeophoneIntervalUnitForDisplay, LocationUnit::Meters);
    EXPECT_EQ(p.m_iChanlMode[24], ChannelMode::Aux);
    EXPECT_EQ(p.m_iChanlMode[25], ChannelMode::Aux);
    const auto lines = survey.doc.Log().LineCount();
    EXPECT_EQ(survey.doc.Log().LineText(lines - 2), "Total Hydrophones Available 24, Total AUX Available 2\n");
}

// Automatic roll follows an automatic save: without one the operator is offered the storage dialog.
TEST(RollParameters, AutoRollWithoutAnAutomaticSaveOffersTheStorageParameters)
{
    constexpr const char* kNoAutoSave =
        "Warning: Auto Roll has been set, but Auto Save is not enable. Do you want to set up Auto Save Now?";
    constexpr const char* kNoDevice = "Warning: Auto Roll has been set, but no storage device have been selected. Do "
                                      "you want to set up Storage Parameters now?";
    struct Case {
        const char* roll;
        bool autoSave, toDisk;
        std::optional<BoxAnswer> answer; // none: nothing is asked
        std::vector<std::string> messages;
        bool storageOpens;
    };
    for (const Case& c : {
             Case{"Enable Auto Roll Up/Right", false, true, BoxAnswer::Yes, {kNoAutoSave}, true},
             Case{"Enable Auto Roll Down/Left", false, false, BoxAnswer::No, {kNoAutoSave}, false},
             Case{"Enable Auto Roll Up/Right", true, false, BoxAnswer::Yes, {kNoDevice}, true},
             Case{"Enable Auto Roll Up/Right", true, true, std::nullopt, {}, false},
             Case{"Disable Auto Roll", false, false, std::nullopt, {}, false},
         }) {
        Survey survey;
        CParams& p = survey.Params();
        p.m_bAutoSave = c.autoSave;
        p.m_bSaveToDisk = c.toDisk;
        p.m_bSaveToTape = false;
        ModalWindows windows;
        if (c.answer)
            windows.Answer(*c.answer);
        std::vector<std::string> opened;
        windows.OnDialog([&](DialogDriver& ui) {
            opened.push_back(ui.Caption());
            ui.Choose("autoRoll", c.roll);
            EXPECT_TRUE(ui.Ok());
        });
        if (c.storageOpens)
            windows.OnDialog([&](DialogDriver& ui) {
                opened.push_back(ui.Caption());
                ui.Cancel();
            });
        survey.frame.RunCommand(CommandId::RollParameters);
        QTest::qWait(50); // the storage command runs once the roll command has ended
        const std::string what = std::string(c.roll) + (c.autoSave ? ", auto save" : "") + (c.toDisk ? ", disk" : "");
        EXPECT_EQ(windows.TakeMessages(), c.messages) << what;
        std::vector<std::string> expected{"Roll Parameters"};
        if (c.storageOpens)
            expected.emplace_back("Storage Parameters");
        EXPECT_EQ(opened, expected) << what;
    }
}

// While the last shot is correlated for its quality check, the acquisition's correlation cannot be set; the refusal
// does not wait for the boards.
TEST(AcquisitionCorrelation, IsRefusedAtOnceWhileTheQualityCheckCorrelatesEachShot)
{
    Survey survey;
    survey.Params().m_CorrelationB.m_bCorrelationOn = true;
    survey.boards.acquiring = true;
    ModalWindows windows;
    std::string opened;
    windows.OnDialog([&](DialogDriver& ui) {
        opened = ui.Caption();
        ui.Cancel();
    });
    const auto start = std::chrono::steady_clock::now();
    survey.frame.RunCommand(CommandId::AcqCorrelation);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_THAT(
        MessagesSoon(windows),
        ElementsAre("AUTO QC CORRELATION IS ON. YOU MUST FIRST TURN OFF THIS OPTION IN ORDER TO DO CORRELATION"));
    EXPECT_EQ(opened, "");

    survey.Params().m_CorrelationB.m_bCorrelationOn = false;
    survey.boards.acquiring = false;
    survey.frame.RunCommand(CommandId::AcqCorrelation);
    EXPECT_EQ(opened, "Acquisition Correlation Parameters");
}
