#pragma once

#include "processing/script_editing.h"
#include "widgets/zov_dialog.h"

class QListWidget;

// Picks a script of a list, where scripts are also made, edited and removed, and applies it at once if asked.
class CSelectScriptDlg : public CZovDialog {
public:
    CSelectScriptDlg(CCmdScriptArray& list, ScriptEditContext context, ScriptDialogs& dialogs,
                     QWidget* parent = nullptr);

    // After OK: the script chosen, now at the list's position. Null when there is none.
    CCmdScript* Chosen() const { return m_chosen; }

private:
    void OnInitDialog() override;
    void OnOK() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void Fill();
    CCmdScript* UpdateSelection();
    void FollowList();
    bool DroppedEmptyEntries();
    void CreateScript();
    void EditScript();
    void RemoveScript();
    void Run();

    CCmdScriptArray& m_list;
    ScriptEditContext m_context;
    ScriptDialogs& m_dialogs;
    int m_selected = -1;
    CCmdScript* m_chosen = nullptr;

    QListWidget* m_scripts;
    TextField* m_summary;
    CheckField* m_autoRun;
    ButtonField* m_remove;
    ButtonField* m_properties;
    ButtonField* m_run;
};
