#pragma once

#include "processing/script_editing.h"
#include "widgets/zov_dialog.h"

#include <vector>

class QListWidget;

// The script editor: builds a script from the kinds of command, and from other scripts, on a copy of it that its
// caller takes back on OK. Its commands are edited through `dialogs`.
class CFilterListDlg : public CZovDialog {
public:
    // Without `names` any name is accepted; with it, the name must be one that no other script of the list has.
    CFilterListDlg(CCmdScript& script, const CCmdScriptArray* names, ScriptEditContext context, ScriptDialogs& dialogs,
                   QWidget* parent = nullptr);

    // The kinds of command that the editor makes, in the order of its list.
    static std::vector<std::string> StandardCommandNames();
    static std::string HelpText();

private:
    enum class Placing { Add, Insert, Replace };

    bool eventFilter(QObject* watched, QEvent* event) override;
    void OnInitDialog() override;
    void OnOK() override;

    void FillAvailable();
    void FillCommands(std::vector<int> select);
    void ShowCommandLine(int index);
    std::vector<int> SelectedCommands() const;
    void UpdateButtons();
    bool DroppedEmptyEntries();

    void Place(Placing placing);
    void EditProperties();
    void RemoveSelected();
    void MoveSelected(int direction);
    void StepSelected(int direction, bool second, bool fast, bool alt);
    void TestCommand();
    void TestScript();
    void ShowExistingScripts(bool show);

    bool HandleAvailableKey(QObject* watched, int key);
    bool HandleScriptKey(QObject* watched, const QKeyEvent& event);
    bool IsExistingScript(int row) const;

    CCmdScript& m_script;
    const CCmdScriptArray* m_names;
    const std::string m_openedName;
    ScriptEditContext m_context;
    ScriptDialogs& m_dialogs;
    const int m_standardCount;

    TextField* m_name;
    QListWidget* m_available;
    QListWidget* m_commands;
    CheckField* m_existing;
    ButtonField* m_add;
    ButtonField* m_insert;
    ButtonField* m_replace;
    ButtonField* m_properties;
    ButtonField* m_remove;
    ButtonField* m_moveUp;
    ButtonField* m_moveDown;
    ButtonField* m_runFilter;
    ButtonField* m_runScript;
    std::vector<QObject*> m_availableSide;
    std::vector<QObject*> m_scriptSide;
};
