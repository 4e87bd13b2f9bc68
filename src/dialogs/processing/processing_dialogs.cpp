#include "dialogs/processing/processing_dialogs.h"

#include "dialogs/processing/filter_list_dlg.h"
#include "dialogs/processing/select_script_dlg.h"

ProcessingDialogs::ProcessingDialogs(QWidget& parent, const HeldFunctionKeys& keys,
                                     std::function<ThresholdGraphSource()> graph)
    : m_parent(parent), m_graph(std::move(graph)), m_message(keys)
{}

bool ProcessingDialogs::EditCommand(CGenericCmd& copy, bool showEnable, CCmdScript* script,
                                    const ScriptEditContext& context)
{
    return MakeCommandDialog(copy, {showEnable, script, context}, m_graph(), &m_parent)->DoModal();
}

bool ProcessingDialogs::EditScript(CCmdScript& copy, const CCmdScriptArray* list, const ScriptEditContext& context)
{
    return CFilterListDlg(copy, list, context, *this, &m_parent).DoModal();
}

CCmdScript* ProcessingDialogs::ChooseScript(CCmdScriptArray& list, const ScriptEditContext& context)
{
    CSelectScriptDlg dialog(list, context, *this, &m_parent);
    return dialog.DoModal() ? dialog.Chosen() : nullptr;
}

void ProcessingDialogs::ShowHotKeyMessage(const std::string& text, int functionKey)
{
    m_message.Show(m_parent, text, {functionKey, -1, -1, -1, -1});
}
