#pragma once

#include "widgets/zov_dialog.h"

class SerialDevices;

// Which of its three outputs each alarm uses, and the limits of the counted ones. It shows the watchdog's counters as
// they go, and resets them. OK stores into the live parameters and publishes them.
class CAlarmSetupDlg : public CZovDialog {
public:
    explicit CAlarmSetupDlg(SerialDevices& devices, QWidget* parent = nullptr);
};
