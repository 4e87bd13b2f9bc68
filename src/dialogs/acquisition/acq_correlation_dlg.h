#pragma once

#include "dialogs/acquisition/correlation_dlg.h"

// How each shot is correlated as it is recorded. OK also stores what follows from that: the lengths, the stack mode,
// the modes of the pilot and wacker channels, and those channels in the display's correlation.
class CAcqCorrelationDlg : public CorrelationDlg {
public:
    CAcqCorrelationDlg(CParams& params, const CInitInfo& system, RefreshShotWindow refresh, QWidget* parent = nullptr);

private:
    void CopyFromDisplay();
    CorrelationSettings Entered() const;
    bool CheckEntries();
    bool CheckWackers();
    void AskAboutDisplayCorrelation();
    void StoreLengths();
    void StoreChannels();
    void UpdateDisplayCorrelation();

    bool m_disableDisplayCorrelation = false;
};
