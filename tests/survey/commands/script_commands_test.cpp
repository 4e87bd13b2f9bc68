#include "core/settings/registry.h"
#include "dialogs/processing/processing_dialogs.h"
#include "display/display_windows.h"
#include "processing/commands/frequency_filters.h"
#include "processing/commands/simple_filters.h"
#include "processing/processing_block.h"
#include "support/dialogs/dialog_driver.h"
#include "survey/commands/script_commands.h"
#include "survey/commands/survey_fixture.h"
#include "survey/frame/frame_sounds.h"

#include <QApplication>
#include <QTest>

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace {

std::unique_ptr<CHighPassFilter> LowCut(double hz)
{
    auto filter = std::make_unique<CHighPassFilter>();
    filter->m_lfCutFrq = hz;
    return filter;
}

double CutOf(const CCmdScript& script, int index = 0)
{
    const auto* filter = dynamic_cast<const CFrequencyFilter*>(script.GetAt(index));
    return filter ? filter->m_lfCutFrq : -1;
}

// The boxes that were posted to the frame.
void RunPostedMessages()
{
    for (int round = 0; round < 50; ++round)
        QApplication::processEvents();
}

} // namespace

TEST(ScriptCommands, ApplyingPutsAScriptACommandOrNothingInForce)
{
    CCmdScript script;
    script.SetName("Two");
    script.Add(LowCut(1));
    script.Add(LowCut(2));
    script.SetCurrentIndex(1);
    CHighPassFilter test;
    test.m_lfCutFrq = 9;
    test.SetEnable(false);

    struct Case {
        const char* name;
        int enable;
        const CCmdScript* script;
        const CGenericCmd* command;
        bool result;
        std::vector<double> cuts;
        int userValue;
    };
    for (const Case& c : {
             Case{"script", 1, &script, nullptr, true, {1, 2}, 1},
             Case{"the command in place of the current", 0, &script, &test, true, {1, 9}, 0},
             Case{"a command alone, enabled", 1, nullptr, &test, true, {9}, 1},
             Case{"nothing", 1, nullptr, nullptr, false, {}, 0},
         }) {
        CCmdScript target;
        target.Add(LowCut(5));
        EXPECT_EQ(ApplyScriptToProcessing(target, c.enable, c.script, c.command), c.result) << c.name;
        std::vector<double> cuts;
        for (int i = 0; i < target.GetCount(); ++i)
            cuts.push_back(CutOf(target, i));
        EXPECT_EQ(cuts, c.cuts) << c.name;
        EXPECT_EQ(target.GetUserValue(), c.userValue) << c.name;
        if (!c.script && c.command) {
            EXPECT_TRUE(target.GetAt(0)->GetEnable()) << c.name;
        }
    }
}

TEST(ScriptCommands, AFunctionKeyHeldStepsTheDisplayScriptAndShowsTheValueUntilReleased)
{
    Survey survey;
    CParams& p = survey.Params();
    auto script = std::make_unique<CCmdScript>();
    script->SetName("Display");
    script->Add(LowCut(10));
    p.m_CmdScriptArray2.Add(std::move(script));
    p.m_CmdScriptArray2.SeekTo(0);
    survey.frame.show();
    survey.frame.activateWindow();
    QApplication::setActiveWindow(&survey.frame);
    QApplication::processEvents();

    QTest::keyPress(&survey.frame, Qt::Key_F1);
    for (int press = 0; press < 3; ++press)
        QTest::keyClick(&survey.frame, Qt::Key_Up);
    EXPECT_NEAR(CutOf(p.m_CmdScript2), 10.3, 1e-9);
    EXPECT_NEAR(CutOf(*p.m_CmdScriptArray2.GetAt(0)), 10.3, 1e-9);
    const HotKeyMessage& message = survey.frame.ScriptEditors().Message();
    EXPECT_TRUE(message.IsOpen());
    EXPECT_EQ(message.Text(), "Low Cut Filter: Cut Frequency: 10.3");
    survey.frame.resize(1000, 700);
    DialogDriver(survey.frame).Screenshot("hot_key_message");
    EXPECT_TRUE(message.IsOpen());

    QTest::keyRelease(&survey.frame, Qt::Key_F1);
    QTest::qWait(3 * CStringDialog::kPollMs);
    EXPECT_FALSE(message.IsOpen());
    // Without a function key held the arrows are the window's own.
    QTest::keyClick(&survey.frame, Qt::Key_Up);
    EXPECT_NEAR(CutOf(p.m_CmdScript2), 10.3, 1e-9);
}

TEST(ScriptCommands, NoiseSuppressionCancelledChangesNothingAndAcceptedTellsTheBoards)
{
    Survey survey;
    CParams& p = survey.Params();
    p.m_nAcqLen = 2000;
    const CNoiseSuppressionFilter before = p.m_NoiseSuppressionFilter;
    ModalWindows windows;
    windows.OnDialog([](DialogDriver& ui) {
        ui.Type("taper", "50");
        ui.Cancel();
    });
    survey.frame.RunCommand(CommandId::NoiseSuppression);
    EXPECT_TRUE(p.m_NoiseSuppressionFilter.IsEqual(before));
    EXPECT_THAT(survey.boards.Take(), testing::Not(testing::Contains("SetNoiseSuppression")));

    windows.OnDialog([](DialogDriver& ui) {
        ui.Screenshot("noise_suppression_command");
        EXPECT_FALSE(ui.IsVisible("compute")); // no shot in memory to fit the threshold to
        ui.Type("taper", "50");
        ui.Type("muteWindow", "1001");
        EXPECT_NE(ui.Refusal(), "");
        ui.Type("muteWindow", "1000");
        EXPECT_TRUE(ui.Ok());
    });
    survey.frame.RunCommand(CommandId::NoiseSuppression);
    EXPECT_EQ(p.m_NoiseSuppressionFilter.m_iTaperWindowInSample, 50);
    EXPECT_EQ(p.m_NoiseSuppressionFilter.m_iMuteWindowInSample, 1000);
    EXPECT_THAT(survey.boards.Take(), testing::Contains("SetNoiseSuppression"));
}

TEST(ScriptCommands, SoundItemsSwitchTheirSounds)
{
    Survey survey;
    CParams& p = survey.Params();
    struct Case {
        CommandId id;
        bool* setting;
    };
    for (const Case& c : {Case{CommandId::SoundShotReceived, &p.m_bAudibleShot},
                          Case{CommandId::SoundAcquiring, &p.m_bAudibleAcquisition},
                          Case{CommandId::SoundSendingShot, &p.m_bAudibleShotBeingSend}}) {
        const bool first = *c.setting;
        survey.frame.RunCommand(c.id);
        EXPECT_EQ(*c.setting, !first);
        survey.frame.RunCommand(c.id);
        EXPECT_EQ(*c.setting, first);
    }
}

TEST(ScriptCommands, TheShortSoundIsAChoiceOnlyWithAnOutputForTheWaveFiles)
{
    struct Case {
        const char* device;
        bool enabled;
    };
    for (const Case& c : {Case{"null", true}, Case{"nothing such", false}}) {
        WriteRegSectionString("Sound", "Device", c.device);
        Survey survey;
        survey.Params().m_bUseSimpleSound = false;
        EXPECT_EQ(survey.frame.IsEnabled(CommandId::UseShortSound), c.enabled) << c.device;
        if (c.enabled)
            survey.frame.RunCommand(CommandId::UseShortSound);
        EXPECT_EQ(survey.Params().m_bUseSimpleSound, c.enabled) << c.device;
        // Checked once on, and always without an output.
        EXPECT_TRUE(survey.frame.Commands().Find(CommandId::UseShortSound)->checked(survey.doc)) << c.device;
    }
}

TEST(ScriptCommands, QcCorrelationIsRefusedInTheCorrelationModes)
{
    Survey survey;
    survey.Params().m_nClateMode = StackMode::AfterCorrelation;
    ModalWindows windows;
    survey.frame.RunCommand(CommandId::QcCorrelate);
    RunPostedMessages();
    EXPECT_THAT(
        windows.TakeMessages(),
        ElementsAre("CORRELATION MODE IS ON. YOU MUST FIRST TURN OFF THIS OPTION IN ORDER TO DO QC CORRELATION"));

    survey.Params().m_nClateMode = StackMode::StackOnly;
    survey.Params().m_CorrelationB.m_iPilotChannel = 0;
    windows.OnDialog([](DialogDriver& ui) {
        ui.Screenshot("qc_correlate");
        ui.Click("spikeNow");
        RunPostedMessages();
        EXPECT_THAT(ui.TakeMessages(), ElementsAre("No Pilot Channel has been defined to store spike data"));
        ui.Cancel();
    });
    survey.frame.RunCommand(CommandId::QcCorrelate);
    EXPECT_FALSE(survey.Params().m_SpikeB.m_bSpikeOn);
}

// A board's trigger may empty the current element for the next shot at any time: the fit reads it under a hold.
TEST(ScriptCommands, TheThresholdFitReadsTheShotInMemoryUnderAHold)
{
    Survey survey;
    CParams& p = survey.Params();
    CSeisData& record = survey.pool.At(1);
    p.m_iCurDataNdx = 1;
    EXPECT_FALSE(MakeThresholdGraphSource(survey.doc).offerCompute); // memory clear
    record.SetDataState(DataState::Unsaved);
    const ThresholdGraphSource source = MakeThresholdGraphSource(survey.doc);
    EXPECT_TRUE(source.offerCompute);
    EXPECT_EQ(source.halfAcquisitionSamples, p.m_nAcqLen / 2);

    std::uint32_t heldBy = 0;
    EXPECT_TRUE(source.withCurrentBlock([&](const ProcessingBlock& block) {
        heldBy = record.GetInUseFlags();
        EXPECT_EQ(block.GetTraceCount(), record.m_nChannels);
    }));
    EXPECT_NE(heldBy & InUse::kDocument, 0u);
    EXPECT_EQ(record.GetInUseFlags() & InUse::kDocument, 0u);

    p.m_iCurDataNdx = -1;
    EXPECT_FALSE(source.withCurrentBlock([](const ProcessingBlock&) { ADD_FAILURE() << "no shot to read"; }));
}

// The data script runs on the shown shot through the shot window, which may still be saving it.
TEST(ScriptCommands, RunningTheDataScriptAsksTheShotWindowAndTellsItsAnswer)
{
    Survey survey;
    WindowMailboxes notices;
    DisplayWindows displays(survey.config, survey.params, survey.pool, notices);
    survey.services.displays = &displays;
    std::vector<bool> asked;
    CParams& p = survey.Params();
    double cutInForce = -1;
    displays.Commands(WindowKind::Shot).Open([&](DisplayCommand& command) {
        if (const auto* filter = std::get_if<DisplayCmd::QcFilter>(&command)) {
            asked.push_back(filter->useScript);
            cutInForce = CutOf(p.m_CmdScript1);
        }
        return QcAnswer::kBeingSaved;
    });
    CCmdScript script;
    script.Add(LowCut(10));
    script.SetUserValue(0);
    ModalWindows windows;
    EXPECT_EQ(RunDataFilteringScript(survey.doc, 1, &script, nullptr), 1);
    RunPostedMessages();
    EXPECT_EQ(asked, std::vector{true});
    EXPECT_EQ(cutInForce, 10);
    EXPECT_THAT(windows.TakeMessages(),
                ElementsAre("Data Filtering canceled. Still busy writting data. Please Filtering again"));
    // The script in force is on or off as the script given.
    EXPECT_EQ(p.m_CmdScript1.GetUserValue(), 0);
    survey.services.displays = nullptr;
}

TEST(ScriptCommands, TheLogWindowsDialogStoresItsSwitchesOnOkOnly)
{
    Survey survey;
    CParams& p = survey.Params();
    p.m_bAutoPrintLog = false;
    ModalWindows windows;
    windows.OnDialog([](DialogDriver& ui) {
        ui.SetChecked("autoPrintLog");
        ui.Cancel();
    });
    survey.frame.RunCommand(CommandId::LogParameters);
    EXPECT_FALSE(p.m_bAutoPrintLog);

    windows.OnDialog([](DialogDriver& ui) {
        ui.Screenshot("log_display_parameters");
        ui.SetChecked("autoPrintLog");
        EXPECT_TRUE(ui.Ok());
    });
    survey.frame.RunCommand(CommandId::LogParameters);
    EXPECT_TRUE(p.m_bAutoPrintLog);
}
