#include "processing/script_editing.h"

bool EditWithDialog(ScriptDialogs& dialogs, CGenericCmd& command, bool showEnable, CCmdScript* script,
                    const ScriptEditContext& context)
{
    const auto copy = command.Clone();
    if (!dialogs.EditCommand(*copy, showEnable, script, context))
        return false;
    command.CopyFromCmd(*copy);
    return true;
}

bool EditWithDialog(ScriptDialogs& dialogs, CCmdScript& script, const CCmdScriptArray* list,
                    const ScriptEditContext& context)
{
    CCmdScript copy = script;
    if (!dialogs.EditScript(copy, list, context))
        return false;
    script = std::move(copy);
    return true;
}

ScriptSelector::ScriptSelector(ScriptDialogs& dialogs, CCmdScriptArray& list, CCmdScript& target,
                               ScriptEditContext context)
    : m_dialogs(dialogs), m_list(list), m_target(target), m_context(std::move(context))
{}

void ScriptSelector::SelectScript()
{
    if (CCmdScript* chosen = m_dialogs.ChooseScript(m_list, m_context)) {
        chosen->SetUserValue(m_list.GetUserValue());
        PutInForce(*chosen);
    } else {
        PutInForce(CCmdScript());
    }
}

bool ScriptSelector::EditSelectedScript()
{
    CCmdScript* script = m_list.GetAtPosition();
    if (!script)
        SelectScript();
    else if (EditWithDialog(m_dialogs, *script, &m_list, m_context))
        PutInForce(*script);
    else
        return false;
    return true;
}

bool ScriptSelector::EditSelectedCommand(int index)
{
    CCmdScript* script = m_list.GetAtPosition();
    if (!script)
        return EditSelectedScript();
    if (!script->GetAt(index)) {
        EditSelectedScript();
        return false;
    }
    if (!EditWithDialog(m_dialogs, *script->SeekTo(index), true, script, m_context))
        return false;
    PutInForce(*script);
    return true;
}

bool ScriptSelector::StepSelectedCommand(int index, int parameter, int steps)
{
    CCmdScript* script = m_list.GetAtPosition();
    if (!script || !script->GetAt(index))
        return false;
    CGenericCmd& command = *script->SeekTo(index);
    if (parameter == 1)
        steps < 0 ? command.DecreaseParam1(-steps) : command.IncreaseParam1(steps);
    else
        steps < 0 ? command.DecreaseParam2(-steps) : command.IncreaseParam2(steps);

    if (const auto text = parameter == 1 ? command.GetParam1Text() : command.GetParam2Text())
        m_dialogs.ShowHotKeyMessage(command.GetDisplayName() + ": " + *text, index);
    PutInForce(*script);
    return true;
}

bool ScriptSelector::HandleHotKey(const ScriptHotKey& hotKey)
{
    using Key = ScriptHotKey::Key;
    constexpr int kFastSteps = 100;
    if (!hotKey.functionKey)
        return false;
    if (hotKey.ctrl) {
        EditSelectedCommand(*hotKey.functionKey);
        return true;
    }
    if (hotKey.key == Key::Other)
        return false;
    const int parameter = hotKey.key == Key::Up || hotKey.key == Key::Down ? 1 : 2;
    const int direction = hotKey.key == Key::Up || hotKey.key == Key::Right ? 1 : -1;
    StepSelectedCommand(*hotKey.functionKey, parameter, direction * (hotKey.shift ? kFastSteps : 1));
    return true;
}

void ScriptSelector::PutInForce(const CCmdScript& script)
{
    m_target = script;
    if (m_context.run && m_context.mode == ScriptMode::Display)
        m_context.run(0, &m_target, nullptr);
}
