#pragma once

#include "model/record/trace_type_disp.h"
#include "widgets/zov_dialog.h"

// Which traces a display window plots: kinds of trace, odd and even, every Nth, and a typed channel selection.
class CTraceSelectDlg : public CZovDialog {
public:
    static constexpr int kMaxChannels = 1056;

    explicit CTraceSelectDlg(const CTraceTypeDisp& selection, QWidget* parent = nullptr);

    // After OK: what the operator chose.
    const CTraceTypeDisp& Selection() const { return m_selection; }

private:
    CTraceTypeDisp m_selection;
};

// Edits the selection with the dialog; on OK it takes the dialog's and gives true, otherwise it stays as it was.
bool EditWithDialog(CTraceTypeDisp& selection, QWidget* parent = nullptr);
