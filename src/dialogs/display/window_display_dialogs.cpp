#include "dialogs/display/window_display_dialogs.h"

#include "dialogs/display/trace_select_dlg.h"
#include "model/limits.h"
#include "model/params/params.h"

#include <array>
#include <fmt/printf.h>
#include <limits>

namespace {

constexpr float kStreamerSensitivityVoltsPerBar = 31.6f;
constexpr int kIntMax = std::numeric_limits<int>::max();

enum class ShownGain { Fixed = 0, Agc = 1, Normalize = 2 };

ShownGain ShownGainOf(bool agc, bool normalize)
{
    // Normalising wins when a stored set has both.
    return normalize ? ShownGain::Normalize : agc ? ShownGain::Agc : ShownGain::Fixed;
}

// The gain style, trace style and gain step controls that the pilot and the aux dialogs share. Each control is
// enabled only where the chosen style uses it.
struct GainControls {
    RadioField<ShownGain>* style;
    NumberField<int>* agcWindow;
    NumberField<int>* overlap;
    NumberField<int>* step;
};

GainControls AddGainControls(Form& form, bool agc, bool normalize, int agcWindow, int overlap)
{
    auto& style =
        form.Group("Gain Style")
            .Radios("gainStyle", ShownGainOf(agc, normalize),
                    {{"Fixed Gain", ShownGain::Fixed}, {"AGC", ShownGain::Agc}, {"Normalize", ShownGain::Normalize}});
    auto& window = form.Number("agcWindow", "AGC window in samples", agcWindow).Spin(2, 1000).EnabledWhen([&style] {
        return style.Value() == ShownGain::Agc;
    });
    auto& traceOverlap = form.Number("overlap", "Trace Overlap", overlap).Spin(0, 6);
    auto& step = form.Number("gainStep", "Display Gain Increment", 0).Spin(-999, 999).Unit("dB").EnabledWhen([&style] {
        return style.Value() == ShownGain::Fixed;
    });
    return {&style, &window, &traceOverlap, &step};
}

bool CheckGainControls(const GainControls& c)
{
    if (c.overlap->Value() < 0 || c.overlap->Value() > 8)
        return c.overlap->Refuse("Overlap must be between 0 and 8");
    if (c.style->Value() == ShownGain::Agc && (c.agcWindow->Value() < 2 || c.agcWindow->Value() > 1000))
        return c.agcWindow->Refuse("Agc window size must be between 2 and 1000");
    return true;
}

} // namespace

CLogDlg::CLogDlg(CParams& params, QWidget* parent) : CZovDialog("Log Display Parameters", parent), m_params(params)
{
    Form& form = Body();
    m_autoPrint = &form.Check("autoPrintLog", "Auto Print Log", params.m_bAutoPrintLog);
    m_noisy = &form.Check("reportNoisyChannels", "Report Noisy Channel(s)", params.m_bReportNoisyChanl);
    m_errors = &form.Check("reportErrors", "Report Error Message(s)", params.m_bReportErrorMsg);
    m_fromRestart = &form.Check("fromRestart", "From Restarting Survey", params.m_bPrintFromRestart);
    form.Button("printerSetup", "Printer &Setup", [] {
        PostToFrame(FrameMsg::LogPrint{LogPrintCommand::PrinterSetup, {}});
    });
    form.Button("printNow", "Print &Now", [this] {
        if (!Apply())
            return;
        // The live print takes the switches at once; the print of the log follows them.
        SendToFrame(FrameMsg::LogPrint{LogPrintCommand::ApplyLivePrint, Request()});
        PostToFrame(FrameMsg::LogPrint{LogPrintCommand::PrintLog, Request()});
    });
    OnStore([this] {
        m_params.m_bAutoPrintLog = m_autoPrint->Value();
        m_params.m_bReportNoisyChanl = m_noisy->Value();
        m_params.m_bReportErrorMsg = m_errors->Value();
        m_params.m_bPrintFromRestart = m_fromRestart->Value();
    });
}

LogPrintRequest CLogDlg::Request() const
{
    return {m_autoPrint->Value(), m_noisy->Value(), m_errors->Value(), m_fromRestart->Value()};
}

CChangeDispGainDlg::CChangeDispGainDlg(QWidget* parent) : CZovDialog("Change Display Gains", parent)
{
    Body().Radios("method", &m_method, {"Auto Scale Traces", "Adjust All", "Individual", "Equalize Gains"});
}

void PrintNoiseDisp(DisplayDialogHost& host)
{
    host.updateSettings(WindowKind::Noise);
    host.print(WindowKind::Noise);
}

CNoiseDispDlg::CNoiseDispDlg(DisplayDialogHost& host)
    : CWindowSettingsDlg("Noise Display Parameters", host, WindowKind::Noise)
{
    CParams& p = host.params;
    // The noise window shows every data channel.
    p.m_uiNoiseMinChannel = 1;
    p.m_uiNoiseMaxChannel = kMaxChannels;
    p.m_TraceTypeNoiseDisp.DisplayDataOnly();

    Form& form = Body();
    Form& rms = form.Group("RMS Computation Range");
    auto& start = rms.Number("rmsStart", "Start", p.m_fNoiseRmsStartTime).Unit("s");
    auto& end = rms.Number("rmsEnd", "End", p.m_fNoiseRmsEndTime).Unit("s");
    Form& sensitivity = form.Group("Hydrophone Sensitivity");
    auto& choice =
        sensitivity.Radios("sensitivity", p.m_iHydroPhoneSensitivitySel == 1 ? 1 : 0, {"Sorkel (31.6 V/bar)", "Other"});
    auto& other = sensitivity.Number("otherSensitivity", "Other", p.m_fOtherHydroPhoneSensitivity)
                      .Unit("V/bar")
                      .Range(0.00001, 200)
                      .EnabledWhen([&choice] { return choice.Value() == 1; });
    auto& noisy = form.Check("noisyToLog", "Display Noisy Channels In Log Window", p.m_bDisplayNoiseToLogFile);
    auto& scale = form.Number("noiseScale", "Noise Scale", p.m_fNoiseScale).Unit("\265bar").Range(0.000001, 1000000);
    auto& lowCut = form.Number("lowCut", "Low-Cut Filter", p.m_fNoiseLowCutFilter).Unit("Hz").Range(0, 1000000);
    auto& threshold = form.Number("peakThreshold", "Peak Noise Threshold", p.m_fNoisePeakThresholdInMicroBar)
                          .Unit("\265bar")
                          .Range(0.00001, 1000);
    Form& print = form.Group("Printing");
    auto& interval =
        print.Number("autoPrintInterval", "Auto Print Interval", p.m_nNoisePrintInterval).Range(0, kIntMax);
    print.Button("printerSetup", "Print &Setup", [this] { m_host.setUpPrinter(WindowKind::Noise); });
    print.Button("printNow", "Print &Now", [this] {
        if (Apply())
            PrintNoiseDisp(m_host);
    });

    OnCheck([&start, &end] {
        // An RMS window that ends before it starts would measure every channel's noise as 0.
        return start.Value() <= end.Value() || end.Refuse("End time must be greater than start time");
    });
    OnStore([this, &start, &end, &choice, &other, &noisy, &scale, &lowCut, &threshold, &interval] {
        CParams& q = m_host.params;
        q.m_fNoiseRmsStartTime = start.Value();
        q.m_fNoiseRmsEndTime = end.Value();
        q.m_iHydroPhoneSensitivitySel = choice.Value();
        q.m_fOtherHydroPhoneSensitivity = other.Value();
        q.m_fHydroPhoneSensitivityMilliVoltPerMicroBar =
            (choice.Value() == 1 ? other.Value() : kStreamerSensitivityVoltsPerBar) / 1000.0f;
        q.m_bDisplayNoiseToLogFile = noisy.Value();
        q.m_fNoiseScale = scale.Value();
        q.m_fNoiseLowCutFilter = lowCut.Value();
        // What the observer typed is the threshold.
        q.m_fNoisePeakThresholdInMicroBar = threshold.Value();
        q.m_nNoisePrintInterval = interval.Value();
    });
    AddWindowApplyButton();
}

CNoiseMonitorDispDlg::CNoiseMonitorDispDlg(DisplayDialogHost& host)
    : CWindowSettingsDlg("Noise Monitor Display Parameters", host, WindowKind::NoiseMonitor)
{
    CParams& p = host.params;
    const bool marine = p.m_SurveyType == SurveyType::Marine;
    if (marine)
        p.m_iNoiseMonitorBlueTraceFreq = kNoBlueTraces;
    Form& form = Body();
    auto& data = form.Number("dataScale", "Data Channels Noise Scale", p.m_fNoiseMonitorScale)
                     .Unit("mVolts")
                     .Range(0.0001, 200000);
    auto& aux = form.Number("auxScale", "Pilot/Aux Channels Noise Scale", p.m_fPilotAuxWackerNoiseMonitorScale)
                    .Unit("mVolts")
                    .Range(0.0001, 200000);
    auto& blue = form.Number("blueTraceInterval", "Plot blue trace every", p.m_iNoiseMonitorBlueTraceFreq)
                     .Unit("channels")
                     .Range(1, kIntMax);
    form.Button("traceSelection", "Advanced Trace(s) Selection", [this] {
        if (EditWithDialog(m_host.params.m_TraceTypeNoiseMonitorDisp, this))
            UpdateWindow();
    });
    // A marine streamer has no blue traces.
    if (marine)
        HideControl("blueTraceInterval");
    OnStore([this, &data, &aux, &blue] {
        CParams& q = m_host.params;
        q.m_fNoiseMonitorScale = data.Value();
        q.m_fPilotAuxWackerNoiseMonitorScale = aux.Value();
        q.m_iNoiseMonitorBlueTraceFreq = blue.Value();
    });
    AddWindowApplyButton();
}

CPilotWndParamDlg::CPilotWndParamDlg(DisplayDialogHost& host)
    : CWindowSettingsDlg("Pilot Parameters", host, WindowKind::Pilot)
{
    const DispParams& d = host.params.m_PilotDispParams;
    Form& form = Body();
    auto& start = form.Number("startTime", "Start Time", d.fStartTime).Unit("s");
    auto& end = form.Number("endTime", "End Time", d.fEndTime).Unit("s");
    auto& style =
        form.Group("Trace Style").Radios("traceStyle", d.nStyle == 1 ? 1 : 0, {"Variable Area", "Wiggle Trace"});
    const GainControls gain = AddGainControls(form, d.bAgcOn, d.bNormalizeOn, d.nAgcWndSz, d.nTraceOverlap);
    auto& grid = form.Number("gridInterval", "Plot grid  line every", d.m_fGridLineInterval)
                     .Unit("s")
                     .Range(0.00002, 2147483648.0);
    auto& interval =
        form.Number("autoPrintInterval", "Auto Print Interval", host.params.m_nPilotPrintInterval).Range(0, kIntMax);
    form.Button("changeGainNow", "&Change Gain Now", [this, gain] {
        if (!Apply())
            return;
        if (gain.style->Value() != ShownGain::Fixed)
            UpdateWindow();
        m_host.changeGain(WindowKind::Pilot, true, 0, gain.step->Value());
    });
    form.Button("printNow", "Print &Now", [this] {
        if (!Apply())
            return;
        UpdateWindow();
        m_host.print(WindowKind::Pilot);
    });
    form.Button("printerSetup", "Print &Setup", [this] { m_host.setUpPrinter(WindowKind::Pilot); });

    OnCheck([gain, &start, &end] {
        return CheckGainControls(gain) &&
               (start.Value() <= end.Value() || end.Refuse("End time must be greater than start time"));
    });
    OnStore([this, gain, &start, &end, &style, &grid, &interval] {
        DispParams& q = m_host.params.m_PilotDispParams;
        q.fStartTime = start.Value();
        q.fEndTime = end.Value();
        q.nStyle = style.Value();
        q.bAgcOn = gain.style->Value() == ShownGain::Agc;
        q.bNormalizeOn = gain.style->Value() == ShownGain::Normalize;
        if (q.bAgcOn)
            q.nAgcWndSz = gain.agcWindow->Value();
        q.nTraceOverlap = gain.overlap->Value();
        q.m_fGridLineInterval = grid.Value();
        m_host.params.m_nPilotPrintInterval = interval.Value();
    });
    AddWindowApplyButton();
}

CAuxShotDispDlg::CAuxShotDispDlg(DisplayDialogHost& host)
    : CWindowSettingsDlg("Shot Display Parameters for Aux Channels", host, WindowKind::Aux)
{
    const CParams& p = host.params;
    Form& form = Body();
    auto& start = form.Number("startTime", "Start Time", p.m_fAuxStartTime).Unit("s");
    auto& end = form.Number("endTime", "End Time", p.m_fAuxEndTime).Unit("s");
    Form& channels = form.Group("Aux Channels");
    std::array<CheckField*, 4> shown{};
    for (std::size_t i = 0; i < shown.size(); ++i)
        shown[i] = &channels.Check(fmt::sprintf("auxChannel%d", i + 1), fmt::sprintf("Aux Channel %d", i + 1),
                                   p.m_bAuxChanl[i]);
    auto& style =
        form.Group("Trace Style").Radios("traceStyle", p.m_nAuxStyle == 1 ? 1 : 0, {"Variable Area", "Wiggle Trace"});
    const GainControls gain =
        AddGainControls(form, p.m_bAuxAgcOn, p.m_bAuxNormalizeOn, p.m_nAuxAgcWndSz, p.m_nAuxTraceOverlap);
    auto& channel = form.Number("gainChannel", "Channel", 1).Spin(1, 4).EnabledWhen([style = gain.style] {
        return style->Value() == ShownGain::Fixed;
    });
    auto& interval = form.Number("autoPrintInterval", "Auto Print Interval", p.m_nAuxPrintInterval).Range(0, kIntMax);
    // Each gain change stores the dialog first, then moves the gains of the aux window's traces.
    const auto change = [this, gain](bool all, std::function<int()> trace) {
        return [this, gain, all, trace = std::move(trace)] {
            if (!Apply())
                return;
            if (gain.style->Value() != ShownGain::Fixed)
                UpdateWindow();
            m_host.changeGain(WindowKind::Aux, all, trace(), gain.step->Value());
        };
    };
    form.Button("changeOne", "Change &One",
                change(false, [this, &channel] { return m_host.params.m_FirstAuxChanl + channel.Value() - 1; }));
    form.Button("changeAll", "Change A&ll", change(true, [] { return 0; }));
    form.Button("equalizeGains", "&Equalize Gains", change(false, [] { return -1; }));
    form.Button("printNow", "Print &Now", [this] {
        if (!Apply())
            return;
        UpdateWindow();
        m_host.print(WindowKind::Aux);
    });
    form.Button("printerSetup", "Print &Setup", [this] { m_host.setUpPrinter(WindowKind::Aux); });

    OnCheck([gain, &start, &end, &channel] {
        if (!CheckGainControls(gain))
            return false;
        if (channel.Value() < 1 || channel.Value() > 4)
            return channel.Refuse("Channel must be between 1 and 4");
        return start.Value() <= end.Value() || end.Refuse("End time must be greater than start time");
    });
    OnStore([this, gain, shown, &start, &end, &style, &interval] {
        CParams& q = m_host.params;
        q.m_fAuxStartTime = start.Value();
        q.m_fAuxEndTime = end.Value();
        for (std::size_t i = 0; i < shown.size(); ++i)
            q.m_bAuxChanl[i] = shown[i]->Value();
        q.m_nAuxStyle = style.Value();
        q.m_bAuxAgcOn = gain.style->Value() == ShownGain::Agc;
        q.m_bAuxNormalizeOn = gain.style->Value() == ShownGain::Normalize;
        if (q.m_bAuxAgcOn)
            q.m_nAuxAgcWndSz = gain.agcWindow->Value();
        q.m_nAuxTraceOverlap = gain.overlap->Value();
        q.m_nAuxPrintInterval = interval.Value();
    });
    AddWindowApplyButton();
}
