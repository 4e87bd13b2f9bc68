#pragma once

#include "dialogs/display/display_dialog_host.h"
#include "widgets/zov_dialog.h"

// The frequency filter that the shot window applies to what it shows: high cut, low cut and notch, with a roll-off
// of 24 or 48 dB on land. The saved record is never filtered by it.
class CShotDisplayFilterSimple : public CZovDialog {
public:
    explicit CShotDisplayFilterSimple(DisplayDialogHost& host);

protected:
    void OnOK() override;

private:
    DisplayDialogHost& m_host;
};
