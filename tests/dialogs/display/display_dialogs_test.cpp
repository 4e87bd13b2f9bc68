#include "core/settings/hidden_modes.h"
#include "core/settings/registry.h"
#include "dialogs/display/display_menu.h"
#include "dialogs/display/shot_disp_dialogs.h"
#include "dialogs/display/shot_display_filter_dlg.h"
#include "dialogs/display/spread_name_dlg.h"
#include "dialogs/display/taper_dlg.h"
#include "dialogs/display/trace_select_dlg.h"
#include "model/params/params.h"
#include "platform/drives.h"
#include "support/dialogs/dialog_driver.h"
#include "support/harness/test_home.h"

#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace {

// The parameter set, and a record of what the dialogs asked of the windows around them.
struct Host {
    Host()
    {
        host.updateSettings = [this](WindowKind kind) { calls.push_back("settings " + Name(kind)); };
        host.redraw = [this](WindowKind kind) { calls.push_back("redraw " + Name(kind)); };
        host.print = [this](WindowKind kind) { calls.push_back("print " + Name(kind)); };
        host.setUpPrinter = [this](WindowKind kind) { calls.push_back("printer " + Name(kind)); };
        host.showWindow = [this](WindowKind kind) { calls.push_back("show " + Name(kind)); };
        host.saveParameterFiles = [this] { calls.push_back("save"); };
        host.rebuildMenus = [this] { calls.push_back("menus"); };
    }

    static std::string Name(WindowKind kind)
    {
        switch (kind) {
        case WindowKind::Shot: return "shot";
        case WindowKind::Spectral: return "spectra";
        case WindowKind::Aux: return "aux";
        case WindowKind::Pilot: return "pilot";
        default: return "other";
        }
    }

    std::vector<std::string> Take() { return std::exchange(calls, {}); }

    CParams params;
    DisplayDialogHost host{nullptr, params};
    std::vector<std::string> calls;
};

TEST(ShotDispBoundaryDlg, RefusesAnInvertedRangeAndStoresOnlyOnOkOrApply)
{
    Host h;
    CShotDispBoundaryDlg dialog(h.host, DisplayDialogMode::Shot);
    DialogDriver ui(dialog);
    ui.Screenshot("shot_display_boundary");
    EXPECT_EQ(ui.Caption(), "Shot Display Boundary Parameters");
    EXPECT_FALSE(ui.IsVisible("displayAux"));

    ui.Type("startChannel", "5");
    ui.Type("endChannel", "4");
    EXPECT_EQ(ui.Refusal(), "End channel must be greater than start channel");
    EXPECT_EQ(ui.Focused(), "endChannel");
    ui.Type("startChannel", "0");
    EXPECT_EQ(ui.Refusal(), "Start channel must be greater than 0");
    ui.Type("startChannel", "2");
    ui.Type("startValue", "1.5");
    ui.Type("endValue", "0.5");
    EXPECT_EQ(ui.Refusal(), "End time must be greater than start time");
    EXPECT_EQ(h.params.m_uiMinChannel, 1) << "nothing is stored while refused";
    EXPECT_TRUE(h.Take().empty());

    ui.Type("endValue", "1.5"); // equal times are a window of one sample
    ui.Click("apply");
    EXPECT_THAT(h.Take(), ElementsAre("settings shot"));
    EXPECT_EQ(h.params.m_uiMinChannel, 2);
    EXPECT_EQ(h.params.m_uiMaxChannel, 4);
    EXPECT_FLOAT_EQ(h.params.m_fStartTime, 1.5f);
    EXPECT_TRUE(dialog.ChannelRangeChanged());
    ui.Type("endChannel", "48");
    ui.Cancel();
    EXPECT_EQ(h.params.m_uiMaxChannel, 4);
}

TEST(ShotDispBoundaryDlg, SpectraModeEditsTheFrequencyWindowOfTheSpectraWindow)
{
    Host h;
    CShotDispBoundaryDlg dialog(h.host, DisplayDialogMode::Spectra);
    DialogDriver ui(dialog);
    EXPECT_EQ(ui.Caption(), "Spectra Display Boundary Parameters");
    ui.Type("startValue", "10");
    ui.Type("endValue", "250");
    ui.Type("endChannel", "24");
    EXPECT_TRUE(ui.Ok());
    EXPECT_THAT(h.Take(), ElementsAre("settings spectra"));
    EXPECT_FLOAT_EQ(h.params.m_fSpectralStartFreq, 10);
    EXPECT_FLOAT_EQ(h.params.m_fSpectralEndFreq, 250);
    EXPECT_EQ(h.params.m_uiSpectralMaxChannel, 24);
    EXPECT_FLOAT_EQ(h.params.m_fStartTime, CParams().m_fStartTime) << "the shot window's are left alone";
}

TEST(ShotDispBoundaryDlg, DebugCodeUnlocksTheDebugMenusAndCanBeKept)
{
    Host h;
    TheHiddenModes().debugLevel = 0;
    CShotDispBoundaryDlg dialog(h.host, DisplayDialogMode::Shot);
    DialogDriver ui(dialog);
    ui.Type("startChannel", std::to_string(GetUnlockCode(UnlockCode::Debug)));
    ui.Type("endChannel", std::to_string(GetUnlockCode(UnlockCode::StoreHiddenMode)));
    EXPECT_EQ(ui.Refusal(), "Debug Mode Enable");
    EXPECT_TRUE(ui.IsOpen());
    EXPECT_EQ(TheHiddenModes().debugLevel, kUnlockedDebugLevel);
    EXPECT_THAT(h.Take(), ElementsAre("menus"));
    EXPECT_EQ(GetRegSectionInt(kDemoSection, "Debug", 0), GetUnlockCode(UnlockCode::Debug));
    EXPECT_EQ(h.params.m_uiMinChannel, 1);
    TheHiddenModes().debugLevel = 0;
}

TEST(ShotDispGainTypeDlg, ChecksOverlapFirstAndTheWindowOnlyForAgc)
{
    Host h;
    h.params.m_bNormalizeOn = true;
    CShotDispGainTypeDlg dialog(h.host);
    DialogDriver ui(dialog);
    ui.Screenshot("shot_display_gain_style");
    EXPECT_EQ(ui.Text("style"), "Normalize");
    EXPECT_FALSE(ui.IsEnabled("agcWindow"));

    ui.Choose("style", "AGC");
    EXPECT_TRUE(ui.IsEnabled("agcWindow"));
    ui.Type("agcWindow", "1");
    ui.Type("overlap", "9");
    EXPECT_EQ(ui.Refusal(), "Overlap must be between 0 and 8");
    ui.Type("overlap", "7"); // past the spin's end, but allowed
    EXPECT_EQ(ui.Refusal(), "Agc window size must be between 2 and 1000");
    EXPECT_EQ(ui.Focused(), "agcWindow");
    ui.Type("agcWindow", "250");
    EXPECT_TRUE(ui.Ok());
    EXPECT_THAT(h.Take(), ElementsAre("settings shot"));
    EXPECT_TRUE(h.params.m_bAgcOn);
    EXPECT_FALSE(h.params.m_bNormalizeOn);
    EXPECT_EQ(h.params.m_nAgcWndSz, 250);
    EXPECT_EQ(h.params.m_nTraceOverlap, 7);
}

TEST(ShotDispTraceStyleDlg, MarineSurveysHaveNoClipOrBlueTraces)
{
    Host h;
    h.params.m_SurveyType = SurveyType::Marine;
    h.params.m_bClip = true;
    CShotDispTraceStyleDlg dialog(h.host, DisplayDialogMode::Shot);
    DialogDriver ui(dialog);
    EXPECT_FALSE(ui.IsVisible("clip"));
    EXPECT_FALSE(ui.IsVisible("blueTraceInterval"));
    ui.Choose("style", "Shaded Area");
    EXPECT_TRUE(ui.Ok());
    EXPECT_EQ(h.params.m_nStyle, 2);
    EXPECT_FALSE(h.params.m_bClip);
    EXPECT_EQ(h.params.m_iShotWindowBlueTraceFreq, kNoBlueTraces);
    EXPECT_EQ(h.params.m_iSpectraWindowBlueTraceFreq, kNoBlueTraces);
}

TEST(ShotDispTraceStyleDlg, LandStoresTheShotOrTheSpectraStyle)
{
    Host h;
    h.params.m_SurveyType = SurveyType::Land;
    h.params.m_nStyle = 7; // not a style: shown as variable area
    CShotDispTraceStyleDlg shot(h.host, DisplayDialogMode::Shot);
    DialogDriver ui(shot);
    ui.Screenshot("shot_display_trace_style");
    EXPECT_EQ(ui.Text("style"), "Variable Area");
    ui.Choose("style", "Wiggle Trace");
    ui.SetChecked("clip");
    ui.Type("gridInterval", "0");
    EXPECT_NE(ui.Refusal(), "");
    ui.Type("gridInterval", "0.05");
    ui.Type("blueTraceInterval", "0");
    EXPECT_EQ(ui.Refusal(), "Blue trace interval must be at least 1");
    ui.Type("blueTraceInterval", "12");
    EXPECT_TRUE(ui.Ok());
    EXPECT_EQ(h.params.m_nStyle, 1);
    EXPECT_TRUE(h.params.m_bClip);
    EXPECT_FLOAT_EQ(h.params.m_fShotGridLineInterval, 0.05f);
    EXPECT_EQ(h.params.m_iShotWindowBlueTraceFreq, 12);

    CShotDispTraceStyleDlg spectra(h.host, DisplayDialogMode::Spectra);
    DialogDriver spectraUi(spectra);
    EXPECT_EQ(spectraUi.Caption(), "Spectra Display Trace Style Parameters");
    EXPECT_FALSE(spectraUi.IsVisible("clip"));
    spectraUi.Choose("style", "Shaded Area");
    spectraUi.Type("gridInterval", "50");
    EXPECT_TRUE(spectraUi.Ok());
    EXPECT_EQ(h.params.m_nSpectralStyle, 2);
    EXPECT_FLOAT_EQ(h.params.m_fSpectraGridLineInterval, 50);
    EXPECT_EQ(h.params.m_nStyle, 1);
}

TEST(ShotPrintDlg, OpensOnTheStoredScaleAndStoresTheChosenFactor)
{
    Host h;
    h.params.m_fPrintScale = 0.25f;
    CShotPrintDlg dialog(h.host, DisplayDialogMode::Shot);
    DialogDriver ui(dialog);
    ui.Screenshot("shot_print_parameters");
    EXPECT_EQ(ui.Text("scale"), "Compress By");
    EXPECT_EQ(ui.Text("compressBy"), "4");
    EXPECT_FALSE(ui.IsEnabled("expandBy"));
    EXPECT_EQ(ui.Text("printer").rfind("Printer: ", 0), 0u);

    ui.Choose("scale", "Expand By");
    EXPECT_TRUE(ui.IsEnabled("expandBy"));
    EXPECT_FALSE(ui.IsEnabled("compressBy"));
    ui.Type("expandBy", "1001");
    EXPECT_NE(ui.Refusal(), "");
    ui.Type("expandBy", "3");
    ui.Type("printInterval", "5");
    EXPECT_TRUE(ui.Ok());
    EXPECT_FLOAT_EQ(h.params.m_fPrintScale, 3.0f);
    EXPECT_EQ(h.params.m_nPrintInterval, 5);

    for (const auto& [scale, choice] :
         {std::pair{-1.0f, "Fit in one page"}, {1.0f, "Normal"}, {0.0f, "Compress By"}, {2500.0f, "Expand By"}}) {
        h.params.m_fPrintScale = scale;
        CShotPrintDlg again(h.host, DisplayDialogMode::Shot);
        DialogDriver againUi(again);
        EXPECT_EQ(againUi.Text("scale"), choice) << scale;
        if (scale == 2500.0f) {
            EXPECT_EQ(againUi.Text("expandBy"), "2") << "a factor out of range starts at 2";
        }
    }
}

TEST(ShotPrintDlg, OtherWindowsHaveOnlyAnIntervalAndPrintNowGoesToTheirWindow)
{
    Host h;
    h.params.m_fPrintScale = 1.0f;
    CShotPrintDlg dialog(h.host, DisplayDialogMode::Pilot);
    DialogDriver ui(dialog);
    EXPECT_EQ(ui.Caption(), "Print Parameters for Pilot");
    EXPECT_FALSE(ui.IsVisible("printScale"));
    ui.Click("printSetup");
    EXPECT_THAT(h.Take(), ElementsAre("printer pilot"));
    ui.Type("printInterval", "3");
    ui.Click("printNow");
    EXPECT_FALSE(ui.IsOpen());
    EXPECT_EQ(dialog.result(), CShotPrintDlg::kPrintNow);
    EXPECT_THAT(h.Take(), ElementsAre("print pilot"));
    EXPECT_EQ(h.params.m_nPilotPrintInterval, 3);
    EXPECT_FLOAT_EQ(h.params.m_fPrintScale, 1.0f);
}

TEST(ShotDisplayFilterSimple, FilterOffDisablesButKeepsTheCutsAndZeroCutsSwitchItOffOnOk)
{
    Host h;
    h.params.m_SurveyType = SurveyType::Land;
    h.params.m_iShotHighCut = 120;
    CShotDisplayFilterSimple dialog(h.host);
    DialogDriver ui(dialog);
    ui.Screenshot("shot_display_filter");
    EXPECT_FALSE(ui.IsEnabled("highCut"));
    EXPECT_EQ(ui.Text("highCut"), "120");
    EXPECT_TRUE(ui.IsVisible("rolloff"));
    ui.SetChecked("filterOn");
    EXPECT_TRUE(ui.IsEnabled("highCut"));
    ui.Choose("rolloff", "48dB");
    ui.Type("highCut", "0");
    ui.Click("apply");
    EXPECT_THAT(h.Take(), ElementsAre("settings shot"));
    EXPECT_TRUE(h.params.m_bShotDisplayFilter) << "Apply keeps a filter that cuts nothing";
    EXPECT_EQ(h.params.m_ShotFilterRolloffNdx, 1);
    EXPECT_TRUE(ui.Ok());
    EXPECT_FALSE(h.params.m_bShotDisplayFilter);
    EXPECT_THAT(h.Take(), ElementsAre("settings shot"));
}

TEST(ShotDisplayFilterSimple, MarineSurveysHaveNoRollOffChoice)
{
    Host h;
    h.params.m_SurveyType = SurveyType::Marine;
    h.params.m_ShotFilterRolloffNdx = 1;
    CShotDisplayFilterSimple dialog(h.host);
    DialogDriver ui(dialog);
    EXPECT_FALSE(ui.IsVisible("rolloff"));
    ui.SetChecked("filterOn");
    ui.Type("lowCut", "8");
    EXPECT_TRUE(ui.Ok());
    EXPECT_EQ(h.params.m_ShotFilterRolloffNdx, 0);
    EXPECT_EQ(h.params.m_iShotLowCut, 8);
    EXPECT_TRUE(h.params.m_bShotDisplayFilter);
}

TEST(TraceSelectDlg, RefusesASelectionItCannotComputeAndCopiesBackOnlyOnOk)
{
    CTraceTypeDisp selection;
    {
        ModalWindows modal;
        modal.OnDialog([](DialogDriver& ui) {
            ui.Screenshot("trace_select");
            ui.SetChecked("plotPilot", false);
            ui.Type("everyNth", "2");
            for (const char* refused : {"1-24, x", "1-3000", "0"}) {
                ui.Type("channels", refused);
                EXPECT_EQ(ui.Refusal(), "Too many channels selected or invalid selection") << refused;
                EXPECT_EQ(ui.Focused(), "channels");
            }
            ui.Type("channels", "1-24, 30");
            EXPECT_TRUE(ui.Ok());
        });
        EXPECT_TRUE(EditWithDialog(selection));
    }
    EXPECT_FALSE(selection.m_bDisplayPilot);
    EXPECT_EQ(selection.m_iDisplayEveryNthTrace, 2);
    EXPECT_EQ(selection.m_ChannelSelect.GetText(), "1-24, 30");
    EXPECT_TRUE(selection.m_ChannelSelect.IsSelected(30));
    EXPECT_FALSE(selection.m_ChannelSelect.IsSelected(25));

    ModalWindows modal;
    modal.OnDialog([](DialogDriver& ui) {
        ui.SetChecked("plotData", false);
        ui.Cancel();
    });
    EXPECT_FALSE(EditWithDialog(selection));
    EXPECT_TRUE(selection.m_bDisplayData);
}

TEST(DisplayMenu, EachCommandShowsItsWindowRunsItsDialogAndSaves)
{
    Host h;
    ModalWindows modal;
    modal.OnDialog([](DialogDriver& ui) {
        ui.Choose("style", "AGC");
        EXPECT_TRUE(ui.Ok());
    });
    EXPECT_TRUE(RunDisplayDialogCommand(CommandId::ShotGainStyle, h.host));
    EXPECT_THAT(h.Take(), ElementsAre("show shot", "settings shot", "save", "redraw shot"));
    EXPECT_TRUE(h.params.m_bAgcOn);

    // A cancelled dialog saves all the same, as the observer may have applied first.
    modal.OnDialog([](DialogDriver& ui) { ui.Cancel(); });
    EXPECT_TRUE(RunDisplayDialogCommand(CommandId::SpectraDisplayBoundary, h.host));
    EXPECT_THAT(h.Take(), ElementsAre("show spectra", "save"));

    modal.OnDialog([](DialogDriver& ui) { ui.Cancel(); });
    EXPECT_TRUE(RunDisplayDialogCommand(CommandId::ShotPrintParameters, h.host));
    EXPECT_THAT(h.Take(), ElementsAre("save"));

    EXPECT_FALSE(RunDisplayDialogCommand(CommandId::PrintShotRecord, h.host));
    EXPECT_TRUE(h.Take().empty());
    EXPECT_EQ(DisplayDialogCommands().size(), 17u);
}

} // namespace

namespace {

TEST(TaperDlg, KeepsTheGainRadiusInItsRange)
{
    CParams params;
    params.m_iGainRadiusInGeophone = 4;
    CTaperDlg dialog(params);
    DialogDriver ui(dialog);
    ui.Screenshot("taper");
    EXPECT_EQ(ui.Caption(), "Taper Gain Parameters");
    EXPECT_EQ(ui.Text("radius"), "4");
    ui.Type("radius", "0");
    EXPECT_EQ(ui.Refusal(), "Please enter an integer between 1 and 10000.");
    EXPECT_EQ(params.m_iGainRadiusInGeophone, 4);
    ui.Type("radius", "12");
    EXPECT_TRUE(ui.Ok());
    EXPECT_EQ(params.m_iGainRadiusInGeophone, 12);
}

TEST(SpreadNameDlg, AsksBeforeReplacingAnExistingSpread)
{
    const std::filesystem::path folder = TestHome() / "spreads";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "east.lpk") << "spread";
    const std::string stored = StoredPath(folder) + "\\";

    CSpreadNameDlg dialog(stored);
    DialogDriver ui(dialog);
    ui.Screenshot("spread_name");
    ui.Type("name", "east");
    ui.Answer(BoxAnswer::No);
    EXPECT_EQ(ui.Refusal(), stored + "east.lpk\nThis file already exists\n\nReplace existing file?");
    EXPECT_EQ(ui.Text("name"), "east");
    ui.Answer(BoxAnswer::Yes);
    EXPECT_TRUE(ui.Ok());
    EXPECT_EQ(dialog.Name(), "east");

    CSpreadNameDlg fresh(stored);
    DialogDriver freshUi(fresh);
    freshUi.Type("name", "west");
    EXPECT_TRUE(freshUi.Ok()) << "a new name asks nothing";
    EXPECT_EQ(fresh.PathOf(fresh.Name()), stored + "west.lpk");
}

} // namespace
