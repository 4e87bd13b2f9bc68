#pragma once

#include "model/params/groups/trigger_params.h"
#include "widgets/zov_dialog.h"

class SerialDevices;

// How the boards are triggered and armed. OK stores into the live parameters, and opens or closes the event trigger's
// port.
class CTriggerOptionsDlg : public CZovDialog {
public:
    explicit CTriggerOptionsDlg(SerialDevices& devices, QWidget* parent = nullptr);

private:
    void AddArming();
    void AddMasterTrigger();
    void AddModes();

    SerialDevices& m_devices;
    const bool m_marine;
    TriggerParams m_edited;
};
