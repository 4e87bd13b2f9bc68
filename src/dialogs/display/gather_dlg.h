#pragma once

#include "dialogs/display/window_settings_dlg.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// The settings of the gather windows, one window at a time: the window chosen in the list is the one the controls
// show, and leaving it for another stores it first. Gather windows are added and removed here too.
class CGatherDlg : public CZovDialog {
public:
    // `window` is the gather window (0 to 2) to show first; another number shows the first in the list.
    CGatherDlg(DisplayDialogHost& host, int window);
    ~CGatherDlg() override;

    int Selected() const { return m_selected; }

protected:
    void OnOK() override;

private:
    struct Controls;

    void Load(int window);
    void Store(int window);
    bool CheckManualRange();
    void Tell(int window);
    void Add();
    void Delete();
    std::vector<int> OpenWindows() const;
    void FillWindowList(int select);

    DisplayDialogHost& m_host;
    std::unique_ptr<Controls> m_controls;
    int m_selected = 0;
    bool m_checkManualRange = false;
};

WindowKind GatherKind(int window);
