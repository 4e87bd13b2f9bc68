#include "dialogs/display/display_menu.h"

#include "dialogs/display/gather_dlg.h"
#include "dialogs/display/shot_disp_dialogs.h"
#include "dialogs/display/shot_display_filter_dlg.h"
#include "dialogs/display/spectra_disp_dialogs.h"
#include "dialogs/display/window_display_dialogs.h"
#include "model/params/params.h"

#include <array>
#include <fmt/printf.h>
#include <optional>

namespace {

struct DialogCommand {
    CommandId id;
    std::optional<WindowKind> shows; // brought to the front before the dialog opens
    bool redrawShot;                 // after the files are saved
    void (*run)(DisplayDialogHost& host);
};

template <class Dialog, DisplayDialogMode... mode>
void Run(DisplayDialogHost& host)
{
    Dialog dialog(host, mode...);
    dialog.DoModal();
}

// The survey log keeps the hydrophone settings that the noise window is judged by.
void RunNoiseDialog(DisplayDialogHost& host)
{
    Run<CNoiseDispDlg>(host);
    const CParams& p = host.params;
    host.logLine(fmt::sprintf("HydroPhone Sensitivity %.3f V/bar  Peak Noise Threshold %.3f \265bar",
                              p.m_fHydroPhoneSensitivityMilliVoltPerMicroBar * 1000,
                              p.m_fNoisePeakThresholdInMicroBar));
}

// The aux window's dialog only while it exists; the pilot's in land surveys only.
void RunAuxDialog(DisplayDialogHost& host)
{
    if (host.hasWindow(WindowKind::Aux))
        Run<CAuxShotDispDlg>(host);
}

void RunPilotDialog(DisplayDialogHost& host)
{
    if (host.params.m_SurveyType != SurveyType::Marine)
        Run<CPilotWndParamDlg>(host);
}

// On the gather window whose frame is active; the first otherwise.
void RunGatherDialog(DisplayDialogHost& host)
{
    const std::optional<WindowKind> active = host.activeWindow();
    const int window = active && *active >= WindowKind::Gather1 && *active <= WindowKind::Gather3
                           ? static_cast<int>(*active) - static_cast<int>(WindowKind::Gather1)
                           : 0;
    CGatherDlg dialog(host, window);
    dialog.DoModal();
}

constexpr std::optional<WindowKind> kNone;
constexpr auto kShot = DisplayDialogMode::Shot;
constexpr auto kSpectra = DisplayDialogMode::Spectra;

constexpr std::array kCommands{
    DialogCommand{CommandId::ShotDisplayBoundary, WindowKind::Shot, false, Run<CShotDispBoundaryDlg, kShot>},
    DialogCommand{CommandId::ShotGainStyle, WindowKind::Shot, true, Run<CShotDispGainTypeDlg>},
    DialogCommand{CommandId::ShotGainStyleInPlace, kNone, true, Run<CShotDispGainTypeDlg>},
    DialogCommand{CommandId::ShotTraceStyle, WindowKind::Shot, false, Run<CShotDispTraceStyleDlg, kShot>},
    DialogCommand{CommandId::ShotDisplayFilters, WindowKind::Shot, true, Run<CShotDisplayFilterSimple>},
    DialogCommand{CommandId::SpectraDisplayBoundary, WindowKind::Spectral, false, Run<CShotDispBoundaryDlg, kSpectra>},
    DialogCommand{CommandId::SpectraTraceStyle, WindowKind::Spectral, false, Run<CShotDispTraceStyleDlg, kSpectra>},
    DialogCommand{CommandId::ShotPrintParameters, kNone, false, Run<CShotPrintDlg, kShot>},
    DialogCommand{CommandId::SpectraPrintParameters, kNone, false, Run<CShotPrintDlg, kSpectra>},
    DialogCommand{CommandId::NoiseMonitorParameters, WindowKind::NoiseMonitor, false, Run<CNoiseMonitorDispDlg>},
    DialogCommand{CommandId::NoiseParameters, WindowKind::Noise, false, RunNoiseDialog},
    DialogCommand{CommandId::AuxParameters, kNone, false, RunAuxDialog},
    DialogCommand{CommandId::PilotParameters, kNone, false, RunPilotDialog},
    DialogCommand{CommandId::PrintNoise, kNone, false, PrintNoiseDisp},
    DialogCommand{CommandId::GatherParameters, kNone, false, RunGatherDialog},
    DialogCommand{CommandId::SpectraAnalysis, WindowKind::Spectral, false, Run<CSpectralDispAnalysisDlg>},
    DialogCommand{CommandId::SpectraParameters, kNone, false, Run<CSpectralDispDlg>},
};

constexpr auto kIds = [] {
    std::array<CommandId, kCommands.size()> ids{};
    for (std::size_t i = 0; i < kCommands.size(); ++i)
        ids[i] = kCommands[i].id;
    return ids;
}();

} // namespace

std::span<const CommandId> DisplayDialogCommands()
{
    return kIds;
}

bool RunDisplayDialogCommand(CommandId id, DisplayDialogHost& host)
{
    for (const DialogCommand& command : kCommands) {
        if (command.id != id)
            continue;
        if (command.shows)
            host.showWindow(*command.shows);
        command.run(host);
        host.saveParameterFiles();
        if (command.redrawShot)
            host.redraw(WindowKind::Shot);
        return true;
    }
    return false;
}
