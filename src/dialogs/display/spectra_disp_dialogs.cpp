#include "dialogs/display/spectra_disp_dialogs.h"

#include "model/params/params.h"

void PrintSpectralDisp(DisplayDialogHost& host)
{
    host.updateSettings(WindowKind::Spectral);
    host.print(WindowKind::Spectral);
}

CSpectralDispAnalysisDlg::CSpectralDispAnalysisDlg(DisplayDialogHost& host)
    : CWindowSettingsDlg("Spectra Display Analysis Parameters", host, WindowKind::Spectral)
{
    CParams& p = host.params;
    Form& form = Body();
    form.Number("startTime", "Start Time", &p.m_fSpectralStartTime).Unit("s");
    form.Number("endTime", "End Time", &p.m_fSpectralEndTime).Unit("s");
    form.Check("fourTermWindow", "Use Minimum 4-Term Window in Spectral Analysis", &p.m_bSpectralApply4TermWindow);
    form.Check("horizontal", "Horizontal Trace Display", &p.m_bSpectralHorizontalDisplay);
    AddWindowApplyButton();
}

CSpectralDispDlg::CSpectralDispDlg(DisplayDialogHost& host)
    : CWindowSettingsDlg("Spectra Display Boundary Parameters", host, WindowKind::Spectral)
{
    const CParams& p = host.params;
    Form& form = Body();
    Form& columns = form.Row();
    Form& left = columns.Column();
    Form& right = columns.Column();
    auto& startChannel = left.Number("startChannel", "Start Channel", p.m_uiSpectralMinChannel);
    auto& endChannel = left.Number("endChannel", "End Channel", p.m_uiSpectralMaxChannel);
    auto& startFrequency =
        left.Number("startFrequency", "Start Frequency", p.m_fSpectralStartFreq).Unit("Hz").Range(0, 1e10);
    auto& endFrequency = left.Number("endFrequency", "End Frequency", p.m_fSpectralEndFreq).Unit("Hz").Range(0, 1e10);
    auto& start = left.Number("startTime", "Start Time", p.m_fSpectralStartTime).Unit("s");
    auto& end = left.Number("endTime", "End Time", p.m_fSpectralEndTime).Unit("s");
    auto& style =
        left.Group("Trace Style").Radios("style", p.m_nSpectralStyle != 0 ? 1 : 0, {"Variable Area", "Wiggle Trace"});
    auto& aux = right.Check("displayAux", "Display Aux Channels", p.m_bSpectralDisplayAux);
    // Without aux channels in the system there is nothing to choose.
    if (p.m_FirstAuxChanl <= 0 || p.m_FirstAuxChanl == kNoAuxChannel)
        EnableControl("displayAux", false);
    auto& fourTerm =
        right.Check("fourTermWindow", "Use Minimum 4-Term Window in Spectral Analysis", p.m_bSpectralApply4TermWindow);
    auto& horizontal = right.Check("horizontal", "Horizontal Trace Display", p.m_bSpectralHorizontalDisplay);
    Form& print = right.Group("Printing");
    auto& interval =
        print.Number("autoPrintInterval", "Auto Print Interval", p.m_nSpectralPrintInterval).Range(0, 100000);
    print.Button("printerSetup", "Print &Setup", [this] { m_host.setUpPrinter(WindowKind::Spectral); });
    print.Button("printNow", "Print &Now", [this] {
        if (Apply())
            PrintSpectralDisp(m_host);
    });
    Form& gains = right.Group("Display Gains");
    auto& channel = gains.Number("gainChannel", "Channel", 1).Spin(1, 1024);
    auto& step = gains.Number("gainStep", "Change", 0).Spin(-999, 999).Unit("dB");
    const auto change = [this, &step](bool all, std::function<int()> trace) {
        return [this, &step, all, trace = std::move(trace)] {
            if (Apply())
                m_host.changeGain(WindowKind::Spectral, all, trace(), step.Value());
        };
    };
    gains.Button("changeOne", "Change &One", change(false, [&channel] { return channel.Value(); }));
    gains.Button("changeAll", "Change A&ll", change(true, [] { return 0; }));
    gains.Button("equalizeGains", "&Equalize Gains", change(false, [] { return -1; }));

    OnCheck([&startChannel, &endChannel, &start, &end, &startFrequency, &endFrequency] {
        if (startChannel.Value() < 1)
            return startChannel.Refuse("Start channel must be greater than 0");
        if (endChannel.Value() < startChannel.Value())
            return endChannel.Refuse("End channel must be greater than start channel");
        if (start.Value() > end.Value())
            return end.Refuse("End time must be greater than start time");
        if (startFrequency.Value() > endFrequency.Value())
            return endFrequency.Refuse("End frequency must be greater than start frequency");
        return true;
    });
    OnStore([this, &startChannel, &endChannel, &startFrequency, &endFrequency, &start, &end, &style, &aux, &fourTerm,
             &horizontal, &interval] {
        CParams& q = m_host.params;
        q.m_uiSpectralMinChannel = startChannel.Value();
        q.m_uiSpectralMaxChannel = endChannel.Value();
        q.m_fSpectralStartFreq = startFrequency.Value();
        q.m_fSpectralEndFreq = endFrequency.Value();
        q.m_fSpectralStartTime = start.Value();
        q.m_fSpectralEndTime = end.Value();
        q.m_nSpectralStyle = style.Value() == 1 ? 1 : 0;
        q.m_bSpectralDisplayAux = aux.Value();
        q.m_bSpectralApply4TermWindow = fourTerm.Value();
        q.m_bSpectralHorizontalDisplay = horizontal.Value();
        q.m_nSpectralPrintInterval = interval.Value();
    });
    AddWindowApplyButton();
}
