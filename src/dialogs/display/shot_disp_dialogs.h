#pragma once

#include "dialogs/display/window_settings_dlg.h"

class QTimer;

// The time (or frequency) window and the channel range of the shot or the spectra window. Two start channels are
// service codes instead: one unlocks the debug menus, the other the animation mode.
class CShotDispBoundaryDlg : public CWindowSettingsDlg {
public:
    // Shot or Spectra.
    CShotDispBoundaryDlg(DisplayDialogHost& host, DisplayDialogMode mode);

    // After OK or Apply in shot mode.
    bool ChannelRangeChanged() const { return m_channelRangeChanged; }

private:
    bool CheckServiceCodes(int startChannel, int endChannel);
    void EditTraceSelection();

    const DisplayDialogMode m_mode;
    bool m_channelRangeChanged = false;
};

// Fixed gains, AGC or normalised traces, the AGC window and how far traces may overlap.
class CShotDispGainTypeDlg : public CWindowSettingsDlg {
public:
    explicit CShotDispGainTypeDlg(DisplayDialogHost& host);
};

// Variable area, wiggle or shaded traces, clipping, grid lines and the interval of blue traces.
class CShotDispTraceStyleDlg : public CWindowSettingsDlg {
public:
    // Shot or Spectra.
    CShotDispTraceStyleDlg(DisplayDialogHost& host, DisplayDialogMode mode);

private:
    const DisplayDialogMode m_mode;
};

// The auto print interval of a window, its printer and, for the shot window, the print scale.
class CShotPrintDlg : public CZovDialog {
public:
    static constexpr int kPrintNow = 1107; // the result after Print Now

    CShotPrintDlg(DisplayDialogHost& host, DisplayDialogMode mode);

private:
    std::string PrinterText() const;

    DisplayDialogHost& m_host;
    const DisplayDialogMode m_mode;
};
