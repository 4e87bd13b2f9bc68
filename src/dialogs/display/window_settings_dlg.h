#pragma once

#include "dialogs/display/display_dialog_host.h"
#include "widgets/zov_dialog.h"

// A dialog over the settings of one display window: Apply and OK have the window read them again.
class CWindowSettingsDlg : public CZovDialog {
protected:
    CWindowSettingsDlg(const std::string& caption, DisplayDialogHost& host, WindowKind window);

    // Stores what the dialog shows, and the window takes it, without closing the dialog.
    void AddWindowApplyButton();
    void OnOK() override;
    void UpdateWindow() { m_host.updateSettings(m_window); }

    DisplayDialogHost& m_host;

private:
    const WindowKind m_window;
};
