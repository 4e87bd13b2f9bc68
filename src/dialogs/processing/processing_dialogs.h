#pragma once

#include "dialogs/processing/command_dlg.h"
#include "dialogs/processing/hot_key_message.h"
#include "processing/script_editing.h"

class QWidget;

// The dialogs of commands and scripts on the screen, over `parent`.
class ProcessingDialogs : public ScriptDialogs {
public:
    // `graph` gives the shot that the noise suppression dialog fits its threshold to, when it opens.
    ProcessingDialogs(
        QWidget& parent, const HeldFunctionKeys& keys,
        std::function<ThresholdGraphSource()> graph = [] { return ThresholdGraphSource(); });

    bool EditCommand(CGenericCmd& copy, bool showEnable, CCmdScript* script, const ScriptEditContext&) override;
    bool EditScript(CCmdScript& copy, const CCmdScriptArray* list, const ScriptEditContext&) override;
    CCmdScript* ChooseScript(CCmdScriptArray& list, const ScriptEditContext&) override;
    void ShowHotKeyMessage(const std::string& text, int functionKey) override;

    const HotKeyMessage& Message() const { return m_message; }

private:
    QWidget& m_parent;
    std::function<ThresholdGraphSource()> m_graph;
    HotKeyMessage m_message;
};
