#pragma once

#include "core/operator/frame_messages.h"
#include "dialogs/display/window_settings_dlg.h"

// The noise window's settings: the RMS window, the hydrophone sensitivity, the scale and the peak noise threshold.
// Opening it shows every data channel.
class CNoiseDispDlg : public CWindowSettingsDlg {
public:
    explicit CNoiseDispDlg(DisplayDialogHost& host);
};

// The noise monitor's two scales and its blue traces.
class CNoiseMonitorDispDlg : public CWindowSettingsDlg {
public:
    explicit CNoiseMonitorDispDlg(DisplayDialogHost& host);
};

// The pilot window's time window, trace and gain style, with a gain step for all its traces.
class CPilotWndParamDlg : public CWindowSettingsDlg {
public:
    explicit CPilotWndParamDlg(DisplayDialogHost& host);
};

// The aux shot window's time window, which of the four aux channels it shows, trace and gain style, and gain steps.
class CAuxShotDispDlg : public CWindowSettingsDlg {
public:
    explicit CAuxShotDispDlg(DisplayDialogHost& host);
};

// What the survey log prints and reports. Its print buttons go to the main frame, which prints the log.
class CLogDlg : public CZovDialog {
public:
    CLogDlg(CParams& params, QWidget* parent = nullptr);

private:
    LogPrintRequest Request() const;

    CParams& m_params;
    CheckField* m_autoPrint;
    CheckField* m_noisy;
    CheckField* m_errors;
    CheckField* m_fromRestart;
};

// How the display gains are to change: auto scale (0), adjust all (1), one trace (2) or equalise (3). It only chooses.
class CChangeDispGainDlg : public CZovDialog {
public:
    enum Choice { kAutoScale = 0, kAdjustAll = 1, kIndividual = 2, kEqualize = 3 };

    explicit CChangeDispGainDlg(QWidget* parent = nullptr);
    int Method() const { return m_method; }

private:
    int m_method = kAutoScale;
};

// The noise window reads its settings again and prints.
void PrintNoiseDisp(DisplayDialogHost& host);
