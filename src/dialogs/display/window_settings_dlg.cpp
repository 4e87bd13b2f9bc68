#include "dialogs/display/window_settings_dlg.h"

CWindowSettingsDlg::CWindowSettingsDlg(const std::string& caption, DisplayDialogHost& host, WindowKind window)
    : CZovDialog(caption, host.parent), m_host(host), m_window(window)
{}

void CWindowSettingsDlg::AddWindowApplyButton()
{
    AddButton("apply", "&Apply", [this] {
        if (Apply())
            UpdateWindow();
    });
}

void CWindowSettingsDlg::OnOK()
{
    if (!Apply())
        return;
    done(Accepted);
    UpdateWindow();
}
