#include "survey/commands/geophone_commands.h"

#include "core/files/folders.h"
#include "diagnostics/cable/cable_params_dlg.h"

#include "survey_fixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <optional>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

constexpr const char* kUnfreezeQuestion = "SOME CHANNELS ARE FROZEN. DO YOU WANT TO UNFREEZE THOSE CHANNELS";
constexpr const char* kUntested = "WARNING: INACTIVE,AUX,WACKER AND PILOT CHANNELS WILL NOT BE TESTED.  CONTINUE?";
constexpr const char* kMixed =
    "WARNING: MIXED SYSTEM: SOME BRENLOS WITH TEST BOARDS, SOME NOT.\n\nRESISTANCE ESTIMATE WILL BE BIASED. CONTINUE?";

// Which run the command reached, and what the survey looked like then.
struct Reached {
    std::string run;
    std::optional<TestRunMode> mode;
    bool armed = false;
    int interactiveMode = -1;
    std::string publishedCable; // the cable set that a run reads
};

// Three boards on one line, `testBoards` of them with an oscillator board.
struct GeophoneSurvey : Survey {
    explicit GeophoneSurvey(int testBoards = 3) : Survey(24)
    {
        config.m_Lines[0].m_nNumQuarvels = 3;
        for (int board = 0; board < 3; ++board) {
            config.m_Lines[0].m_Boards[board].m_nChannels = 8;
            if (board < testBoards)
                config.m_Lines[0].m_Boards[board].m_BoardInfo.hardwareConfiguration = BoardInfo::kOscillatorTestBoard;
        }
    }

    GeophoneTestRuns Runs()
    {
        return {
            .boardsConnected = [this] { return connected; },
            .scripted =
                [this](TestRunMode mode) {
                    reached = {"scripted", mode, doc.IsArmed(), -1, params.Snapshot()->m_CableParams.m_CableName};
                },
            .interactive =
                [this] {
                    reached = {"interactive", std::nullopt, doc.IsArmed(), Params().m_iGeophoneTestSel};
                },
        };
    }

    bool connected = true;
    std::optional<Reached> reached;
};

void Choose(ModalWindows& windows, std::string choice)
{
    windows.OnDialog([choice](DialogDriver& ui) {
        EXPECT_EQ(ui.Caption(), "Start line test");
        ui.Choose("choice", choice);
        ui.Ok();
    });
}

} // namespace

// Armed boards are disarmed for the run and armed again after it, whichever run the operator chose.
TEST(GeophoneTests, EachChoiceReachesItsRunWithTheBoardsDisarmed)
{
    struct Case {
        std::string choice;
        std::string run;
        std::optional<TestRunMode> mode;
    };
    for (const Case& c : {
             Case{"Start basic interactive test", "interactive", std::nullopt},
             Case{"Start basic scripted test", "scripted", TestRunMode::GeophoneBasic},
             Case{"Start advanced scripted tests", "scripted", TestRunMode::GeophoneAdvanced},
         }) {
        GeophoneSurvey survey;
        survey.Params().m_iGeophoneTestSel = 0;
        survey.doc.ToggleArm();
        survey.boards.Take();
        ModalWindows windows;
        Choose(windows, c.choice);
        RunGeophoneTests(survey.doc, survey.Runs());
        ASSERT_TRUE(survey.reached) << c.choice;
        EXPECT_EQ(survey.reached->run, c.run) << c.choice;
        EXPECT_EQ(survey.reached->mode, c.mode) << c.choice;
        EXPECT_FALSE(survey.reached->armed) << c.choice;
        if (!c.mode) {
            EXPECT_EQ(survey.reached->interactiveMode, 0) << "the survey's own mode";
        }
        EXPECT_TRUE(survey.doc.IsArmed()) << c.choice;
        EXPECT_THAT(survey.boards.Take(), ElementsAre("Disarm", "Arm")) << c.choice;
        EXPECT_THAT(windows.TakeMessages(), IsEmpty()) << c.choice;
    }
}

TEST(GeophoneTests, NoOrNoBoardsRunsNothingAndRearms)
{
    for (const bool connected : {true, false}) {
        GeophoneSurvey survey;
        survey.connected = connected;
        survey.doc.ToggleArm();
        survey.boards.Take();
        ModalWindows windows;
        if (connected)
            windows.OnDialog([](DialogDriver& ui) { ui.Cancel(); });
        else
            Choose(windows, "Start basic scripted test");
        RunGeophoneTests(survey.doc, survey.Runs());
        EXPECT_FALSE(survey.reached) << connected;
        EXPECT_TRUE(survey.doc.IsArmed()) << connected;
        EXPECT_THAT(survey.boards.Take(), ElementsAre("Disarm", "Arm")) << connected;
        if (!connected) {
            EXPECT_THAT(MessagesSoon(windows), ElementsAre("CANNOT EXECUTE TASK WITHOUT A BRENLO CONNECTED"));
        }
    }
}

// Frozen channels are given up first, or the test is not run; the operator is asked before anything is disarmed.
TEST(GeophoneTests, FrozenChannelsAreUnfrozenOnYesAndNoEndsTheCommand)
{
    for (const BoxAnswer answer : {BoxAnswer::No, BoxAnswer::Yes}) {
        GeophoneSurvey survey;
        survey.Params().m_iFreeze[5] = 1;
        survey.doc.ToggleArm();
        survey.boards.Take();
        ModalWindows windows;
        windows.Answer(answer);
        if (answer == BoxAnswer::Yes)
            Choose(windows, "Start basic scripted test");
        RunGeophoneTests(survey.doc, survey.Runs());
        const auto questions = windows.TakeMessages();
        ASSERT_FALSE(questions.empty());
        EXPECT_THAT(questions[0], HasSubstr(kUnfreezeQuestion));
        const bool yes = answer == BoxAnswer::Yes;
        EXPECT_EQ(survey.reached.has_value(), yes);
        EXPECT_EQ(survey.Params().IsAnyChannelFrozen(), !yes);
        const std::vector<std::string> sent =
            yes ? std::vector<std::string>{"SetFreezeChanls", "Disarm", "Arm"} : std::vector<std::string>{};
        EXPECT_EQ(survey.boards.Take(), sent) << "nothing is disarmed before the answer";
        EXPECT_TRUE(survey.doc.IsArmed());
    }
}

// A shot in memory that the operator keeps ends the command before the selection is shown.
TEST(GeophoneTests, KeepingTheShotInMemoryEndsTheCommandArmed)
{
    GeophoneSurvey survey;
    RecordHold hold = survey.pool.AllocateDataElement(InUse::kShotWindow);
    hold->SetDataState(DataState::Unsaved);
    survey.Params().m_iCurDataNdx = hold.Index();
    hold.Release();
    survey.doc.ToggleArm();
    survey.boards.Take();
    ModalWindows windows;
    windows.Answer(BoxAnswer::No);
    RunGeophoneTests(survey.doc, survey.Runs());
    EXPECT_EQ(windows.TakeMessages().size(), 1u);
    EXPECT_FALSE(survey.reached);
    EXPECT_THAT(survey.boards.Take(), ElementsAre("Disarm", "Arm"));
}

// The interactive test warns of channels it leaves out and of a system whose units differ; No to either runs nothing.
// The scripted runs have their own checks.
TEST(GeophoneTests, TheInteractiveTestWarnsOfUntestedChannelsAndOfAMixedSystem)
{
    struct Case {
        const char* name;
        bool auxChannel;
        int testBoards;
        std::string choice;
        std::vector<BoxAnswer> answers;
        std::vector<std::string> warnings;
        bool runs;
    };
    const std::string interactive = "Start basic interactive test";
    for (const Case& c : {
             Case{"all data channels, all boards", false, 3, interactive, {}, {}, true},
             Case{"an aux channel, declined", true, 3, interactive, {BoxAnswer::No}, {kUntested}, false},
             Case{"an aux channel, accepted", true, 3, interactive, {BoxAnswer::Yes}, {kUntested}, true},
             Case{"a mixed system, declined", false, 1, interactive, {BoxAnswer::No}, {kMixed}, false},
             Case{"both, accepted", true, 2, interactive, {BoxAnswer::Yes, BoxAnswer::Yes}, {kUntested, kMixed}, true},
             Case{"no test boards at all", false, 0, interactive, {}, {}, true},
             Case{"both, but scripted", true, 1, "Start basic scripted test", {}, {}, true},
         }) {
        GeophoneSurvey survey(c.testBoards);
        if (c.auxChannel)
            survey.Params().m_iChanlMode[23] = ChannelMode::Aux;
        ModalWindows windows;
        Choose(windows, c.choice);
        for (const BoxAnswer answer : c.answers)
            windows.Answer(answer);
        RunGeophoneTests(survey.doc, survey.Runs());
        EXPECT_EQ(windows.TakeMessages(), c.warnings) << c.name;
        EXPECT_EQ(survey.reached.has_value(), c.runs) << c.name;
    }
}

// The run that follows reads the set that the operator loaded in the editor, and the survey keeps it.
TEST(GeophoneTests, ACableSetLoadedFromTheSelectionIsTheOneTheRunReads)
{
    std::filesystem::create_directories(ResolvePath(MakeParamsFilePath("CableParams")));
    CGeophoneAndCable set;
    set.m_CableName = "HVP-40";
    ASSERT_TRUE(set.WriteCableFile(ResolvePath(MakeParamsFilePath("CableParams\\hvp40.cbl"))));

    GeophoneSurvey survey;
    ModalWindows windows;
    windows.OnDialog([](DialogDriver& ui) {
        ui.OnDialog([](DialogDriver& editorUi) {
            auto& editor = dynamic_cast<CGeophoneAndCableParamsDlg&>(editorUi.Window());
            ASSERT_TRUE(editor.LoadFile(MakeParamsFilePath("CableParams\\hvp40.cbl")));
            editorUi.Ok();
        });
        ui.Click("parameters");
        ui.Choose("choice", "Start basic scripted test");
        ui.Ok();
    });
    RunGeophoneTests(survey.doc, survey.Runs());
    ASSERT_TRUE(survey.reached);
    EXPECT_EQ(survey.reached->publishedCable, "HVP-40 ") << "the name keeps the blank before its file comment";
    EXPECT_EQ(survey.Params().m_CableParams.m_FileName, "hvp40.cbl");
}

// The interactive test has the whole area for its window; the operator's window gets its size back afterwards.
TEST(GeophoneTests, TheInteractiveTestMaximisesTheActiveWindowForItsTime)
{
    GeophoneSurvey survey;
    survey.frame.show();
    QMdiSubWindow* window = survey.frame.Area().addSubWindow(new QWidget);
    window->showNormal();
    survey.frame.Area().setActiveSubWindow(window);
    ASSERT_EQ(survey.frame.Area().activeSubWindow(), window);
    bool maximisedDuringTheTest = false;
    GeophoneTestRuns runs = survey.Runs();
    runs.interactive = [&] { maximisedDuringTheTest = window->isMaximized(); };
    ModalWindows windows;
    Choose(windows, "Start basic interactive test");
    RunGeophoneTests(survey.doc, runs);
    EXPECT_TRUE(maximisedDuringTheTest);
    EXPECT_FALSE(window->isMaximized());
}
