#pragma once

#include "dialogs/display/window_settings_dlg.h"

// The frequency filter that the shot window applies to what it shows: high cut, low cut and notch, with a roll-off
// of 24 or 48 dB on land. The saved record is never filtered by it.
class CShotDisplayFilterSimple : public CWindowSettingsDlg {
public:
    explicit CShotDisplayFilterSimple(DisplayDialogHost& host);

protected:
    void OnOK() override;
};
