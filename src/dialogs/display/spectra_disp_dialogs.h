#pragma once

#include "dialogs/display/window_settings_dlg.h"

// The time window that the spectra are computed over, the four-term window and the orientation of the spectra.
class CSpectralDispAnalysisDlg : public CWindowSettingsDlg {
public:
    explicit CSpectralDispAnalysisDlg(DisplayDialogHost& host);
};

// Every setting of the spectra window, with gain steps of its spectra and printing.
class CSpectralDispDlg : public CWindowSettingsDlg {
public:
    explicit CSpectralDispDlg(DisplayDialogHost& host);
};

// The spectra window reads its settings again and prints.
void PrintSpectralDisp(DisplayDialogHost& host);
