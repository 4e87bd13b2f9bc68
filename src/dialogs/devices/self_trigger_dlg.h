#pragma once

#include "model/params/groups/trigger_params.h"
#include "widgets/zov_dialog.h"

class CParams;

// The event trigger: which channels watch for an event, by which vote, over which windows of noise blocks, and how it
// fires. OK writes into the settings it was given.
class CSelfTriggerDlg : public CZovDialog {
public:
    // `channels` is the number of channels of the system, `alarmBox` whether the alarm box has the serial input.
    CSelfTriggerDlg(TriggerParams& settings, const CParams& params, int channels, bool alarmBox,
                    QWidget* parent = nullptr);
};

// The addresses for an event command over Ethernet: this computer, then up to three others.
class CSelfTriggerIPSetupDlg : public CZovDialog {
public:
    CSelfTriggerIPSetupDlg(std::array<bool, kSelfTriggerHosts>& send,
                           std::array<std::string, kSelfTriggerHosts>& addresses, QWidget* parent = nullptr);

    // "a.b.c.d" with each part from 0 to 255, as "%d.%d.%d.%d"; nothing, with the reason, when it is none.
    static std::optional<std::string> ValidateAddress(std::string_view text, std::string* fault = nullptr);
};
