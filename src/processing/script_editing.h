#pragma once

#include "processing/cmd_script.h"

#include <functional>

// What editing, choosing and the hot keys do to commands and scripts. The dialogs themselves are behind ScriptDialogs.

enum class ScriptMode { Data = 0, Display = 1 };

// Runs a script or a single command on the current shot.
using ScriptCallback = std::function<int(int enable, CCmdScript* script, CGenericCmd* command)>;

struct ScriptEditContext {
    ScriptMode mode = ScriptMode::Data;
    ScriptCallback run;                               // without it the dialogs hide their run buttons
    const CCmdScriptArray* existingScripts = nullptr; // offered for reuse
};

class ScriptDialogs {
public:
    virtual ~ScriptDialogs() = default;

    // Both work on a copy and return true for OK. `script` holds the command; `list` the names already taken.
    virtual bool EditCommand(CGenericCmd& copy, bool showEnable, CCmdScript* script, const ScriptEditContext&) = 0;
    virtual bool EditScript(CCmdScript& copy, const CCmdScriptArray* list, const ScriptEditContext&) = 0;
    // One of the list's scripts, or null.
    virtual CCmdScript* ChooseScript(CCmdScriptArray& list, const ScriptEditContext&) = 0;
    // Shows the text for as long as the function key is held; 0 is F1.
    virtual void ShowHotKeyMessage(const std::string& text, int functionKey) = 0;
};

// True for OK; Cancel changes nothing.
bool EditWithDialog(ScriptDialogs& dialogs, CGenericCmd& command, bool showEnable, CCmdScript* script = nullptr,
                    const ScriptEditContext& context = {});
bool EditWithDialog(ScriptDialogs& dialogs, CCmdScript& script, const CCmdScriptArray* list,
                    const ScriptEditContext& context);

struct ScriptHotKey {
    enum class Key { Other, Up, Down, Left, Right };

    Key key = Key::Other;
    std::optional<int> functionKey; // the one pressed, or else the first one held down; 0 is F1
    bool ctrl = false;
    bool shift = false;
};

// Works on the selected script of a list and keeps `target`, the script in force, a copy of it. The script hot keys
// use it in display mode, where every change is run at once.
class ScriptSelector {
public:
    ScriptSelector(ScriptDialogs& dialogs, CCmdScriptArray& list, CCmdScript& target, ScriptEditContext context);

    // Choosing none empties the target and makes it inactive.
    void SelectScript();
    // Without a selected script, both let the operator choose one. False when nothing was confirmed.
    bool EditSelectedScript();
    bool EditSelectedCommand(int index);
    // Steps parameter 1 or 2, downwards for a negative count. False when there is no such command.
    bool StepSelectedCommand(int index, int parameter, int steps);
    // Function key n stands for command n: with Ctrl it edits it, with an arrow it steps it. True when handled.
    bool HandleHotKey(const ScriptHotKey& hotKey);

private:
    void PutInForce(const CCmdScript& script);

    ScriptDialogs& m_dialogs;
    CCmdScriptArray& m_list;
    CCmdScript& m_target;
    ScriptEditContext m_context;
};
