#include "dialogs/display/shot_disp_dialogs.h"

#include "core/settings/hidden_modes.h"
#include "core/settings/registry.h"
#include "dialogs/display/trace_select_dlg.h"
#include "model/params/params.h"

#include <QPrinterInfo>
#include <cmath>
#include <fmt/printf.h>

WindowKind WindowOf(DisplayDialogMode mode)
{
    switch (mode) {
    case DisplayDialogMode::Shot: return WindowKind::Shot;
    case DisplayDialogMode::Aux: return WindowKind::Aux;
    case DisplayDialogMode::Spectra: return WindowKind::Spectral;
    case DisplayDialogMode::Pilot: return WindowKind::Pilot;
    }
    return WindowKind::Shot;
}

namespace {

// The dialogs that serve both windows take any other for the shot window.
WindowKind ShotOrSpectra(DisplayDialogMode mode)
{
    return mode == DisplayDialogMode::Spectra ? WindowKind::Spectral : WindowKind::Shot;
}

} // namespace

// --- Boundary ---------------------------------------------------------------------------------------------------

CShotDispBoundaryDlg::CShotDispBoundaryDlg(DisplayDialogHost& host, DisplayDialogMode mode)
    : CWindowSettingsDlg(mode == DisplayDialogMode::Spectra ? "Spectra Display Boundary Parameters"
                                                            : "Shot Display Boundary Parameters",
                         host, ShotOrSpectra(mode)),
      m_mode(mode == DisplayDialogMode::Spectra ? mode : DisplayDialogMode::Shot)
{
    CParams& p = host.params;
    const bool spectra = m_mode == DisplayDialogMode::Spectra;
    const std::string unit = spectra ? "Hz" : "Sec";

    Form& form = Body();
    Form& channels = form.Group("Channels").Row();
    auto& startChannel =
        channels.Number("startChannel", "Start Channel", spectra ? p.m_uiSpectralMinChannel : p.m_uiMinChannel);
    auto& endChannel =
        channels.Number("endChannel", "End Channel", spectra ? p.m_uiSpectralMaxChannel : p.m_uiMaxChannel);
    Form& window = form.Group(spectra ? "Frequency" : "Time").Row();
    auto& start = window
                      .Number("startValue", spectra ? "Start Frequency" : "Start Time",
                              spectra ? p.m_fSpectralStartFreq : p.m_fStartTime)
                      .Unit(unit);
    auto& end =
        window.Number("endValue", spectra ? "End Frequency" : "End Time", spectra ? p.m_fSpectralEndFreq : p.m_fEndTime)
            .Unit(unit);
    // Kept for the parameter files, and always on: the trace selection below decides which kinds are shown.
    auto& aux = form.Check("displayAux", "Display Aux Channels", true);
    HideControl("displayAux");
    form.Button("traceSelection", "Advanced Trace(s) Selection", [this] { EditTraceSelection(); });

    OnCheck([this, &startChannel, &endChannel, &start, &end] {
        if (!CheckServiceCodes(startChannel.Value(), endChannel.Value()))
            return false;
        if (startChannel.Value() < 1)
            return startChannel.Refuse("Start channel must be greater than 0");
        if (endChannel.Value() < startChannel.Value())
            return endChannel.Refuse("End channel must be greater than start channel");
        if (start.Value() > end.Value())
            return end.Refuse("End time must be greater than start time");
        return true;
    });
    OnStore([this, &startChannel, &endChannel, &start, &end, &aux] {
        CParams& p = m_host.params;
        if (m_mode == DisplayDialogMode::Spectra) {
            p.m_uiSpectralMinChannel = startChannel.Value();
            p.m_uiSpectralMaxChannel = endChannel.Value();
            p.m_fSpectralStartFreq = start.Value();
            p.m_fSpectralEndFreq = end.Value();
            p.m_bSpectralDisplayAux = aux.Value();
            return;
        }
        m_channelRangeChanged = p.m_uiMinChannel != startChannel.Value() || p.m_uiMaxChannel != endChannel.Value();
        p.m_uiMinChannel = startChannel.Value();
        p.m_uiMaxChannel = endChannel.Value();
        p.m_fStartTime = start.Value();
        p.m_fEndTime = end.Value();
        p.m_bDisplayAux = aux.Value();
    });
    AddWindowApplyButton();
}

bool CShotDispBoundaryDlg::CheckServiceCodes(int startChannel, int endChannel)
{
    // A start channel that is a service code, with the keeping code as the end channel, keeps the mode for later
    // starts too.
    const bool keep = IsUnlockCode(UnlockCode::StoreHiddenMode, endChannel);
    if (keep && IsUnlockCode(UnlockCode::Debug, startChannel))
        WriteRegSectionInt(kDemoSection, "Debug", startChannel);
    if (keep && IsUnlockCode(UnlockCode::Animation, startChannel))
        WriteRegSectionInt(kDemoSection, "Animation", startChannel);

    HiddenModes& modes = TheHiddenModes();
    if (IsUnlockCode(UnlockCode::Debug, startChannel) && modes.debugLevel <= 0) {
        modes.debugLevel = kUnlockedDebugLevel;
        m_host.rebuildMenus();
        return Refuse("Debug Mode Enable");
    }
    if (IsUnlockCode(UnlockCode::Animation, startChannel)) {
        modes.animation = true;
        return Refuse("Animation Mode Enable");
    }
    return true;
}

void CShotDispBoundaryDlg::EditTraceSelection()
{
    CParams& p = m_host.params;
    CTraceTypeDisp& selection = m_mode == DisplayDialogMode::Spectra ? p.m_TraceTypeSpectraDisp : p.m_TraceTypeShotDisp;
    if (EditWithDialog(selection, this))
        UpdateWindow();
}

// --- Gain style -------------------------------------------------------------------------------------------------

namespace {

enum class ShownGain { Fixed = 0, Agc = 1, Normalize = 2 };

} // namespace

CShotDispGainTypeDlg::CShotDispGainTypeDlg(DisplayDialogHost& host)
    : CWindowSettingsDlg("Shot Display Gain Style Parameters", host, WindowKind::Shot)
{
    CParams& p = host.params;
    const ShownGain current = p.m_bAgcOn ? ShownGain::Agc : p.m_bNormalizeOn ? ShownGain::Normalize : ShownGain::Fixed;

    Form& form = Body();
    auto& style =
        form.Group("Gain Style")
            .Radios("style", current,
                    {{"Fixed Gain", ShownGain::Fixed}, {"AGC", ShownGain::Agc}, {"Normalize", ShownGain::Normalize}});
    auto& window = form.Number("agcWindow", "AGC window in samples", p.m_nAgcWndSz).Spin(2, 1000).EnabledWhen([&style] {
        return style.Value() == ShownGain::Agc;
    });
    auto& overlap = form.Number("overlap", "Trace Overlap", p.m_nTraceOverlap).Spin(0, 6);

    OnCheck([&style, &window, &overlap] {
        if (overlap.Value() < 0 || overlap.Value() > 8)
            return overlap.Refuse("Overlap must be between 0 and 8");
        // The window can only be edited, and so only be wrong, with AGC chosen.
        if (style.Value() == ShownGain::Agc && (window.Value() < 2 || window.Value() > 1000))
            return window.Refuse("Agc window size must be between 2 and 1000");
        return true;
    });
    OnStore([this, &style, &window, &overlap] {
        CParams& p = m_host.params;
        p.m_nTraceOverlap = overlap.Value();
        if (style.Value() == ShownGain::Agc)
            p.m_nAgcWndSz = window.Value();
        p.m_bAgcOn = style.Value() == ShownGain::Agc;
        p.m_bNormalizeOn = style.Value() == ShownGain::Normalize;
    });
    AddWindowApplyButton();
}

// --- Trace style ------------------------------------------------------------------------------------------------

CShotDispTraceStyleDlg::CShotDispTraceStyleDlg(DisplayDialogHost& host, DisplayDialogMode mode)
    : CWindowSettingsDlg(mode == DisplayDialogMode::Spectra ? "Spectra Display Trace Style Parameters"
                                                            : "Shot Display Trace Style Parameters",
                         host, ShotOrSpectra(mode)),
      m_mode(mode == DisplayDialogMode::Spectra ? mode : DisplayDialogMode::Shot)
{
    CParams& p = host.params;
    const bool spectra = m_mode == DisplayDialogMode::Spectra;
    // A marine spread has no blue traces and is never clipped.
    const bool marine = p.m_SurveyType == SurveyType::Marine;
    if (marine) {
        p.m_bClip = false;
        p.m_iShotWindowBlueTraceFreq = kNoBlueTraces;
        p.m_iSpectraWindowBlueTraceFreq = kNoBlueTraces;
    }
    const int shownStyle = spectra ? p.m_nSpectralStyle : p.m_nStyle;

    Form& form = Body();
    auto& style = form.Group("Trace Style")
                      .Radios("style", shownStyle == 1 || shownStyle == 2 ? shownStyle : 0,
                              {"Variable Area", "Wiggle Trace", "Shaded Area"});
    auto& clip = form.Check("clip", "Clipped", p.m_bClip);
    auto& grid = form.Number("gridInterval", "Grid line interval",
                             spectra ? p.m_fSpectraGridLineInterval : p.m_fShotGridLineInterval)
                     .Unit(spectra ? "Hz" : "Sec")
                     .Range(0.00002, 2147483648.0);
    auto& blue = form.Number("blueTraceInterval", "Blue trace every",
                             spectra ? p.m_iSpectraWindowBlueTraceFreq : p.m_iShotWindowBlueTraceFreq)
                     .Unit("channels")
                     .Range(1, std::numeric_limits<int>::max(), "Blue trace interval must be at least 1");
    if (marine || spectra)
        HideControl("clip");
    if (marine)
        HideControl("blueTraceInterval");

    OnStore([this, &style, &clip, &grid, &blue] {
        CParams& p = m_host.params;
        if (m_mode == DisplayDialogMode::Spectra) {
            p.m_iSpectraWindowBlueTraceFreq = blue.Value();
            p.m_fSpectraGridLineInterval = grid.Value();
            p.m_nSpectralStyle = style.Value();
            return;
        }
        p.m_bClip = clip.Value();
        p.m_iShotWindowBlueTraceFreq = blue.Value();
        p.m_fShotGridLineInterval = grid.Value();
        p.m_nStyle = style.Value();
    });
    AddWindowApplyButton();
}

// --- Print ------------------------------------------------------------------------------------------------------

namespace {

enum class PrintScale { Fit = 0, Normal = 1, Expand = 2, Compress = 3 };

int& PrintIntervalOf(CParams& p, DisplayDialogMode mode)
{
    switch (mode) {
    case DisplayDialogMode::Aux: return p.m_nAuxPrintInterval;
    case DisplayDialogMode::Spectra: return p.m_nSpectralPrintInterval;
    case DisplayDialogMode::Pilot: return p.m_nPilotPrintInterval;
    case DisplayDialogMode::Shot: break;
    }
    return p.m_nPrintInterval;
}

const PrinterSetup& PrinterOf(const CParams& p, DisplayDialogMode mode)
{
    switch (mode) {
    case DisplayDialogMode::Aux: return p.m_AuxShotPrinter;
    case DisplayDialogMode::Spectra: return p.m_SpectralPrinter;
    case DisplayDialogMode::Pilot: return p.m_PilotPrinter;
    case DisplayDialogMode::Shot: break;
    }
    return p.m_ShotPrinter;
}

const char* PrintCaptionOf(DisplayDialogMode mode)
{
    switch (mode) {
    case DisplayDialogMode::Aux: return "Shot Print Parameters for Aux Channels";
    case DisplayDialogMode::Spectra: return "Spectra Print Parameters";
    case DisplayDialogMode::Pilot: return "Print Parameters for Pilot";
    case DisplayDialogMode::Shot: break;
    }
    return "Shot Print Parameters";
}

int FactorOrDefault(int factor)
{
    return factor >= 2 && factor <= 1000 ? factor : 2;
}

} // namespace

CShotPrintDlg::CShotPrintDlg(DisplayDialogHost& host, DisplayDialogMode mode)
    : CZovDialog(PrintCaptionOf(mode), host.parent), m_host(host), m_mode(mode)
{
    CParams& p = host.params;
    float scale = p.m_fPrintScale;
    if (scale <= 0 && scale != -1.0f)
        scale = 0.5f;
    PrintScale kind = PrintScale::Normal;
    int expandBy = 2;
    int compressBy = 2;
    if (scale == -1.0f)
        kind = PrintScale::Fit;
    else if (scale > 1) {
        kind = PrintScale::Expand;
        expandBy = FactorOrDefault(static_cast<int>(scale));
    } else if (scale < 1) {
        kind = PrintScale::Compress;
        compressBy = FactorOrDefault(static_cast<int>(std::lround(1.0 / scale)));
    }

    Form& form = Body();
    auto& interval = form.Number("printInterval", "Auto Print Interval", PrintIntervalOf(p, mode)).Range(0, 1e9);
    auto& printer = form.Label("printer", PrinterText());
    printer.Shows([this] { return PrinterText(); });

    Form& scaleGroup = form.Group("Print Scale", "printScale").Grid(2);
    auto& scaleChoice = scaleGroup.Radios("scale", kind, {{"Fit in one page", PrintScale::Fit}});
    scaleGroup.Skip();
    scaleGroup.Radio(scaleChoice, {"Normal", PrintScale::Normal});
    scaleGroup.Skip();
    scaleGroup.Radio(scaleChoice, {"Expand By", PrintScale::Expand});
    auto& expand = scaleGroup.Number("expandBy", "", expandBy).Range(2, 1000).EnabledWhen([&scaleChoice] {
        return scaleChoice.Value() == PrintScale::Expand;
    });
    scaleGroup.Radio(scaleChoice, {"Compress By", PrintScale::Compress});
    auto& compress = scaleGroup.Number("compressBy", "", compressBy).Range(2, 1000).EnabledWhen([&scaleChoice] {
        return scaleChoice.Value() == PrintScale::Compress;
    });
    scaleChoice.Set(kind);
    if (mode != DisplayDialogMode::Shot)
        HideControl("printScale");

    OnStore([this, &interval, &scaleChoice, &expand, &compress] {
        CParams& p = m_host.params;
        PrintIntervalOf(p, m_mode) = interval.Value();
        if (m_mode != DisplayDialogMode::Shot)
            return;
        switch (scaleChoice.Value()) {
        case PrintScale::Fit: p.m_fPrintScale = -1.0f; break;
        case PrintScale::Normal: p.m_fPrintScale = 1.0f; break;
        case PrintScale::Expand: p.m_fPrintScale = static_cast<float>(expand.Value()); break;
        case PrintScale::Compress: p.m_fPrintScale = 1.0f / static_cast<float>(compress.Value()); break;
        }
    });

    Form& buttons = form.Row();
    buttons.Button("printSetup", "Print &Setup", [this] {
        m_host.setUpPrinter(WindowOf(m_mode));
        Refresh();
    });
    buttons.Button("printNow", "Print &Now", [this] {
        if (!Apply())
            return;
        done(kPrintNow);
        m_host.print(WindowOf(m_mode));
    });
    // The printer may be chosen from the window's own set-up meanwhile.
    Every(std::chrono::milliseconds(1000));
}

std::string CShotPrintDlg::PrinterText() const
{
    // Until one is chosen the window prints on the system's default printer.
    std::string name = PrinterOf(m_host.params, m_mode).DeviceName();
    if (name.empty())
        name = QPrinterInfo::defaultPrinterName().toStdString();
    return fmt::sprintf("Printer: %s", name);
}
