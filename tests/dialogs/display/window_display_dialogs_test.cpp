#include "dialogs/display/display_menu.h"
#include "dialogs/display/gather_dlg.h"
#include "dialogs/display/spectra_disp_dialogs.h"
#include "dialogs/display/window_display_dialogs.h"
#include "model/params/params.h"
#include "support/dialogs/dialog_driver.h"
#include "support/harness/tools.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace {

// The parameter set, and what the dialogs asked of the windows around them.
struct WindowHost {
    WindowHost()
    {
        host.updateSettings = [this](WindowKind kind) { calls.push_back("settings " + Name(kind)); };
        host.print = [this](WindowKind kind) { calls.push_back("print " + Name(kind)); };
        host.setUpPrinter = [this](WindowKind kind) { calls.push_back("printer " + Name(kind)); };
        host.changeGain = [this](WindowKind kind, bool all, int trace, int step) {
            calls.push_back(fmt::format("gain {} {} {} {}", Name(kind), all, trace, step));
        };
        host.hasWindow = [this](WindowKind) { return auxWindow; };
        host.showWindow = [this](WindowKind kind) { calls.push_back("show " + Name(kind)); };
        host.saveParameterFiles = [this] { calls.push_back("save"); };
    }

    static std::string Name(WindowKind kind)
    {
        switch (kind) {
        case WindowKind::Noise: return "noise";
        case WindowKind::NoiseMonitor: return "monitor";
        case WindowKind::Aux: return "aux";
        case WindowKind::Pilot: return "pilot";
        default: return "other";
        }
    }
    std::vector<std::string> Take() { return std::exchange(calls, {}); }

    CParams params;
    DisplayDialogHost host{nullptr, params};
    std::vector<std::string> calls;
    bool auxWindow = true;
};

} // namespace

TEST(NoiseDispDlg, StoresWhatWasTypedAndRefusesAnRmsWindowThatEndsFirst)
{
    WindowHost h;
    h.params.m_uiNoiseMaxChannel = 12;
    h.params.m_TraceTypeNoiseDisp.SetDisplayAllKinds(true);
    CNoiseDispDlg dialog(h.host);
    DialogDriver ui(dialog);
    ui.Screenshot("noise_display");
    EXPECT_EQ(ui.Caption(), "Noise Display Parameters");
    EXPECT_EQ(h.params.m_uiNoiseMaxChannel, kMaxChannels) << "the noise window shows every channel";
    EXPECT_FALSE(h.params.m_TraceTypeNoiseDisp.m_bDisplaySoftAux) << "of data";

    ui.Type("rmsStart", "0.5");
    ui.Type("rmsEnd", "0.2");
    EXPECT_EQ(ui.Refusal(), "End time must be greater than start time");
    EXPECT_FLOAT_EQ(h.params.m_fNoiseRmsStartTime, 0.0f);
    ui.Type("rmsEnd", "0.9");
    ui.Type("peakThreshold", "50");
    ui.SetChecked("sensitivity.1");
    ui.Type("otherSensitivity", "40");
    ui.Click("printNow");
    EXPECT_THAT(h.Take(), ElementsAre("settings noise", "print noise"));
    EXPECT_FLOAT_EQ(h.params.m_fNoisePeakThresholdInMicroBar, 50.0f);
    EXPECT_FLOAT_EQ(h.params.m_fHydroPhoneSensitivityMilliVoltPerMicroBar, 0.04f);
    EXPECT_TRUE(ui.Ok());

    CNoiseDispDlg again(h.host);
    DialogDriver reopened(again);
    EXPECT_EQ(reopened.Text("otherSensitivity"), "40");
    EXPECT_EQ(reopened.Text("peakThreshold"), "50");
}

TEST(NoiseMonitorDispDlg, ScalesInTheirRangeAndNoBlueTracesAtSea)
{
    WindowHost h;
    {
        CNoiseMonitorDispDlg dialog(h.host);
        DialogDriver ui(dialog);
        ui.Screenshot("noise_monitor_display");
        ui.Type("dataScale", "0");
        EXPECT_FALSE(ui.Refusal().empty());
        ui.Type("dataScale", "50");
        ui.Type("blueTraceInterval", "12");
        ui.Click("apply");
        EXPECT_THAT(h.Take(), ElementsAre("settings monitor"));
        EXPECT_FLOAT_EQ(h.params.m_fNoiseMonitorScale, 50.0f);
        EXPECT_EQ(h.params.m_iNoiseMonitorBlueTraceFreq, 12);
    }
    h.params.m_SurveyType = SurveyType::Marine;
    CNoiseMonitorDispDlg marine(h.host);
    DialogDriver ui(marine);
    EXPECT_FALSE(ui.IsVisible("blueTraceInterval"));
    EXPECT_EQ(h.params.m_iNoiseMonitorBlueTraceFreq, kNoBlueTraces);
}

TEST(PilotWndParamDlg, ChangeGainNowWithFixedGainsSendsOnlyTheGainStep)
{
    WindowHost h;
    h.params.m_PilotDispParams.bNormalizeOn = false;
    h.params.m_PilotDispParams.bAgcOn = false;
    CPilotWndParamDlg dialog(h.host);
    DialogDriver ui(dialog);
    ui.Screenshot("pilot_parameters");
    EXPECT_EQ(ui.Caption(), "Pilot Parameters");
    ui.Type("gainStep", "6");
    ui.Click("changeGainNow");
    EXPECT_THAT(h.Take(), ElementsAre("gain pilot true 0 6"));
    ui.SetChecked("gainStyle.1");
    ui.Type("agcWindow", "250");
    ui.Click("changeGainNow");
    EXPECT_THAT(h.Take(), ElementsAre("settings pilot", "gain pilot true 0 6"));
    EXPECT_TRUE(h.params.m_PilotDispParams.bAgcOn);
    EXPECT_EQ(h.params.m_PilotDispParams.nAgcWndSz, 250);
}

TEST(AuxShotDispDlg, GainButtonsAddressTheAuxTracesAndTheChecksChooseThem)
{
    WindowHost h;
    h.params.m_FirstAuxChanl = 21;
    h.params.m_bAuxNormalizeOn = false;
    CAuxShotDispDlg dialog(h.host);
    DialogDriver ui(dialog);
    ui.Screenshot("aux_shot_display");
    ui.SetChecked("auxChannel2", false);
    ui.Type("gainChannel", "3");
    ui.Type("gainStep", "-3");
    const struct {
        const char* button;
        const char* sent;
    } buttons[] = {{"changeOne", "gain aux false 23 -3"},
                   {"changeAll", "gain aux true 0 -3"},
                   {"equalizeGains", "gain aux false -1 -3"}};
    for (const auto& [button, sent] : buttons) {
        ui.Click(button);
        EXPECT_THAT(h.Take(), ElementsAre(sent)) << button;
    }
    EXPECT_FALSE(h.params.m_bAuxChanl[1]);
    EXPECT_TRUE(h.params.m_bAuxChanl[2]);

    // Without an aux window its command opens nothing.
    h.auxWindow = false;
    EXPECT_TRUE(RunDisplayDialogCommand(CommandId::AuxParameters, h.host));
    EXPECT_THAT(h.Take(), ElementsAre("save"));
}

namespace {

struct GatherHost : WindowHost {
    GatherHost()
    {
        params.m_nFileIncr = 2;
        params.m_nGatherWindow = 2;
        params.m_GatherWindowNdx = {0, 2, 1};
        host.createWindow = [this](WindowKind kind) {
            calls.push_back("create " + std::to_string(static_cast<int>(kind) - static_cast<int>(WindowKind::Gather1)));
            return true;
        };
        host.destroyWindow = [this](WindowKind kind) {
            calls.push_back("destroy " +
                            std::to_string(static_cast<int>(kind) - static_cast<int>(WindowKind::Gather1)));
        };
        host.showWindow = [](WindowKind) {};
        host.retitle = [](WindowKind) {};
    }
    std::vector<int> Open() const
    {
        return {params.m_GatherWindowNdx.begin(), params.m_GatherWindowNdx.begin() + params.m_nGatherWindow};
    }
};

} // namespace

TEST(GatherDlg, ManualRangeCountsFilesByTheIncrement)
{
    GatherHost h;
    h.params.m_GatherManualStartTrace[0] = 100;
    h.params.m_GatherManualNumTraces[0] = 5;
    CGatherDlg dialog(h.host, 0);
    DialogDriver ui(dialog);
    ui.Screenshot("gather_parameters");
    EXPECT_EQ(ui.Text("endFile"), "108");
    const struct {
        const char* end;
        bool refused;
        int files;
    } ranges[] = {{"109", false, 5}, {"99", false, 1}, {"97", true, 1}};
    for (const auto& [end, refused, files] : ranges) {
        ui.Type("endFile", end);
        ui.Click("printNow");
        const std::vector<std::string> messages = ui.TakeMessages();
        if (refused) {
            EXPECT_THAT(messages, ElementsAre("End File Number must be greater or equal to Start File Number")) << end;
        } else {
            EXPECT_TRUE(messages.empty()) << end;
        }
        EXPECT_EQ(h.params.m_GatherManualNumTraces[0], files) << end;
    }
}

TEST(GatherDlg, AddFillsTheLowestFreeWindowAndDeleteKeepsOne)
{
    GatherHost h;
    CGatherDlg dialog(h.host, 2);
    DialogDriver ui(dialog);
    EXPECT_EQ(dialog.Selected(), 2);
    ui.Type("offsetChannel", "7");
    ui.Click("addWindow");
    EXPECT_THAT(h.Open(), ElementsAre(0, 1, 2)) << "window 2 goes between 1 and 3";
    EXPECT_EQ(dialog.Selected(), 1);
    EXPECT_EQ(h.params.m_OffsetChanl[2], 7) << "the window left was stored first";
    ui.Click("addWindow");
    EXPECT_THAT(ui.TakeMessages(), ElementsAre("Number of gather windows already reaches the maximum (3)"));

    ui.Choose("windowNumber", "3");
    ui.Click("deleteWindow");
    EXPECT_THAT(h.Open(), ElementsAre(0, 1));
    EXPECT_EQ(dialog.Selected(), 1) << "the last item's deletion selects the one before";
    ui.Click("deleteWindow");
    ui.Click("deleteWindow");
    EXPECT_THAT(h.Open(), ElementsAre(0));
    EXPECT_THAT(ui.TakeMessages(), ElementsAre("At least display one gather window"));
    EXPECT_TRUE(ui.Ok());
}

// The roll-off choices stand under their label on land, and go with it at sea, where the filter has one roll-off.
TEST(GatherDlg, RollOffIsLabelledOnLandAndHiddenAtSea)
{
    for (const SurveyType survey : {SurveyType::Land, SurveyType::Marine}) {
        GatherHost h;
        h.params.m_SurveyType = survey;
        CGatherDlg dialog(h.host, 0);
        DialogDriver ui(dialog);
        const bool land = survey == SurveyType::Land;
        EXPECT_EQ(ui.IsVisible("rollOffGroup"), land);
        EXPECT_EQ(ui.IsVisible("rollOff"), land);
    }
}

TEST(SpectralDispDlg, RefusesAnInvertedFrequencyWindowAndStepsOneChannel)
{
    WindowHost h;
    h.host.changeGain = [&h](WindowKind, bool all, int trace, int step) {
        h.calls.push_back(fmt::format("gain spectra {} {} {}", all, trace, step));
    };
    CSpectralDispDlg dialog(h.host);
    DialogDriver ui(dialog);
    ui.Screenshot("spectra_display");
    EXPECT_FALSE(ui.IsEnabled("displayAux")) << "no aux channels in the system";
    ui.Type("startFrequency", "100");
    ui.Type("endFrequency", "50");
    EXPECT_EQ(ui.Refusal(), "End frequency must be greater than start frequency");
    ui.Type("endFrequency", "100");
    ui.Type("gainChannel", "12");
    ui.Type("gainStep", "-6");
    ui.Click("changeOne");
    EXPECT_THAT(h.Take(), ElementsAre("gain spectra false 12 -6"));
    EXPECT_FLOAT_EQ(h.params.m_fSpectralEndFreq, 100.0f) << "equal frequencies are a window";
}

TEST(ChangeDispGainDlg, ChoosesOneOfFourWaysAndStartsAtAutoScale)
{
    CChangeDispGainDlg dialog;
    DialogDriver ui(dialog);
    ui.Screenshot("change_display_gains");
    EXPECT_EQ(ui.Caption(), "Change Display Gains");
    EXPECT_EQ(ui.Text("method"), "Auto Scale Traces");
    ui.SetChecked("method.3");
    EXPECT_TRUE(ui.Ok());
    EXPECT_EQ(dialog.Method(), CChangeDispGainDlg::kEqualize);
}

TEST(LogDlg, PrintNowAppliesTheLivePrintThenPrintsTheLog)
{
    CParams params;
    std::vector<std::string> sent;
    FrameMailbox().Open([&](FrameMessage& message) {
        if (const auto* print = std::get_if<FrameMsg::LogPrint>(&message))
            sent.push_back(fmt::format("{} {}", static_cast<int>(print->command), print->request.errorLines));
        return 0;
    });
    CLogDlg dialog(params);
    DialogDriver ui(dialog);
    ui.Screenshot("log_display");
    ui.SetChecked("reportErrors", false);
    ui.Click("printNow");
    Eventually([&] { return sent.size() >= 2; }, std::chrono::seconds(5));
    EXPECT_THAT(sent, ElementsAre("0 false", "2 false"));
    EXPECT_FALSE(params.m_bReportErrorMsg);
    FrameMailbox().Close();
}

TEST(NoiseParametersCommand, LogsTheHydrophoneSettingsAfterTheDialog)
{
    WindowHost h;
    std::vector<std::string> logged;
    h.host.logLine = [&](const std::string& line) { logged.push_back(line); };
    ModalWindows modal;
    modal.OnDialog([](DialogDriver& ui) {
        ui.Type("peakThreshold", "12.5");
        EXPECT_TRUE(ui.Ok());
    });
    EXPECT_TRUE(RunDisplayDialogCommand(CommandId::NoiseParameters, h.host));
    EXPECT_THAT(logged, ElementsAre("HydroPhone Sensitivity 31.600 V/bar  Peak Noise Threshold 12.500 \265bar"));
}
