#pragma once

#include "widgets/zov_dialog.h"

class SerialDevices;

// How the boards are triggered and armed. OK stores into the live parameters and publishes them, restarts the self
// trigger, and opens or closes the event trigger's serial port as the new settings ask; a port that does not open keeps
// the dialog open. Cancel changes nothing, the port included.
class CTriggerOptionsDlg : public CZovDialog {
public:
    explicit CTriggerOptionsDlg(SerialDevices& devices, QWidget* parent = nullptr);
};

// The trigger window's gun monitor and its printing. `notify` sends the trigger window one of its command codes; it
// does nothing while there is no such window.
class CTriggerDlg : public CZovDialog {
public:
    static constexpr int kParametersChanged = 1102;
    static constexpr int kPrinterSetup = 1109;
    static constexpr int kPrint = 1115;

    CTriggerDlg(SerialDevices& devices, std::function<void(int code)> notify, QWidget* parent = nullptr);
};
