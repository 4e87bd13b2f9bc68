#include "dialogs/display/trace_select_dlg.h"

CTraceSelectDlg::CTraceSelectDlg(const CTraceTypeDisp& selection, QWidget* parent)
    : CZovDialog({}, parent), m_selection(selection)
{
    Form& form = Body();
    CTraceTypeDisp& s = m_selection;
    form.Check("plotPilot", "Plot Pilot Trace", &s.m_bDisplayPilot);
    form.Check("plotAux", "Plot Aux Trace", &s.m_bDisplaySoftAux);
    form.Check("plotWacker", "Plot Wacker Trace", &s.m_bDisplayWacker);
    form.Check("plotData", "Plot Data", &s.m_bDisplayData);
    form.Check("plotEven", "Plot Even Data Trace", &s.m_bDisplayEvenTrace);
    form.Check("plotOdd", "Plot Odd Data Trace", &s.m_bDisplayOddTrace);
    form.Number("everyNth", "Plot Every Nth Data Trace", &s.m_iDisplayEveryNthTrace).Range(1, kMaxChannels);
    Form& typed = form.Column();
    typed.Label("Select Data Trace Number(s) To Plot  ( type * for all Traces):");
    auto& channels = typed.Row().Text("channels", "", s.m_ChannelSelect.GetText());

    OnCheck([&channels] {
        CChannelSelect typed;
        typed.SetText(channels.Value());
        return IsValid(typed.ComputeSelection(kMaxChannels)) ||
               channels.Refuse("Too many channels selected or invalid selection");
    });
    OnStore([this, &channels] {
        m_selection.m_ChannelSelect.SetText(channels.Value());
        m_selection.m_ChannelSelect.ComputeSelection(kMaxChannels);
    });
}

bool EditWithDialog(CTraceTypeDisp& selection, QWidget* parent)
{
    CTraceSelectDlg dialog(selection, parent);
    if (!dialog.DoModal())
        return false;
    selection.CopyFrom(dialog.Selection());
    return true;
}
