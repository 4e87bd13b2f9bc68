#include "dialogs/processing/select_script_dlg.h"

#include "dialogs/processing/script_list.h"
#include "platform/qt_text.h"
#include "widgets/message_dialog.h"

#include <QKeyEvent>
#include <QListWidget>
#include <algorithm>

CSelectScriptDlg::CSelectScriptDlg(CCmdScriptArray& list, ScriptEditContext context, ScriptDialogs& dialogs,
                                   QWidget* parent)
    : CZovDialog("Select Script To Apply to Seismic Data", parent), m_list(list), m_context(std::move(context)),
      m_dialogs(dialogs)
{
    const bool display = m_context.mode == ScriptMode::Display;
    if (display)
        SetCaption("Select Script To Apply to Display");
    Form& form = Body();
    Form& sides = form.Row();
    m_scripts = new ScriptList(68, 12);
    sides.Add("scripts", m_scripts);
    Form& buttons = sides.Column();
    buttons.Button("create", "Create New Script", [this] { CreateScript(); });
    m_properties = &buttons.Button("properties", "Properties", [this] { EditScript(); });
    m_remove = &buttons.Button("remove", "Remove", [this] { RemoveScript(); });
    m_run = &buttons.Button("run", display ? "Apply" : "Run Script Now", [this] { Run(); });
    m_run->Show(static_cast<bool>(m_context.run));
    m_summary = &form.Text("summary", "", "").ReadOnly();
    m_autoRun =
        &form.Check("autoRun", display ? "Enable" : "Automatically Run Script Each Shot", m_list.GetUserValue() != 0);
    OnStore([this] { m_list.SetUserValue(m_autoRun->Value() ? 1 : 0); });

    connect(m_scripts, &QListWidget::currentRowChanged, this, [this] { FollowList(); });
    connect(m_scripts, &QListWidget::itemDoubleClicked, this, [this] { EditScript(); });
    m_scripts->installEventFilter(this);
}

void CSelectScriptDlg::OnInitDialog()
{
    m_list.RemoveNullItems();
    m_selected = std::max(m_list.GetPosition(), -1);
    Fill();
}

void CSelectScriptDlg::Fill()
{
    const QSignalBlocker quiet(m_scripts);
    m_scripts->clear();
    for (const auto& script : m_list)
        m_scripts->addItem(ToQString(script->GetSummaryText()));
    UpdateSelection();
}

CCmdScript* CSelectScriptDlg::UpdateSelection()
{
    m_selected = std::min({m_selected, m_list.GetCount() - 1, m_scripts->count() - 1});
    if (m_selected < 0 && m_scripts->count() > 0)
        m_selected = 0;
    SetListBoxHorizontalExtent(*m_scripts);
    CCmdScript* script = m_list.GetAt(m_selected);
    {
        const QSignalBlocker quiet(m_scripts);
        m_scripts->setCurrentRow(m_selected);
    }
    m_summary->Set(script ? script->GetSummaryText() : "NO SCRIPT SELECTED");
    const bool any = script != nullptr;
    m_run->Enable(any);
    m_properties->Enable(any);
    m_remove->Enable(any);
    m_autoRun->Enable(any);
    return script;
}

void CSelectScriptDlg::FollowList()
{
    m_selected = m_scripts->currentRow();
    UpdateSelection();
}

bool CSelectScriptDlg::DroppedEmptyEntries()
{
    if (!m_list.RemoveNullItems())
        return false;
    Fill();
    return true;
}

void CSelectScriptDlg::CreateScript()
{
    if (DroppedEmptyEntries())
        return;
    auto script = std::make_unique<CCmdScript>();
    if (EditWithDialog(m_dialogs, *script, &m_list, m_context)) {
        const std::string summary = script->GetSummaryText();
        m_list.Add(std::move(script));
        m_scripts->addItem(ToQString(summary));
        m_selected = m_list.GetCount() - 1;
    }
    UpdateSelection();
}

void CSelectScriptDlg::EditScript()
{
    if (DroppedEmptyEntries())
        return;
    FollowList();
    CCmdScript* script = m_list.GetAt(m_selected);
    if (!script || !EditWithDialog(m_dialogs, *script, &m_list, m_context))
        return;
    m_scripts->item(m_selected)->setText(ToQString(script->GetSummaryText()));
    UpdateSelection();
}

void CSelectScriptDlg::RemoveScript()
{
    if (DroppedEmptyEntries())
        return;
    const int row = m_scripts->currentRow();
    if (!m_list.GetAt(row) || ShowMessage(this, "Are you sure you want to remove this Script?\n",
                                          {BoxButtons::YesNo, BoxIcon::Warning, BoxDefault::Second}) != BoxAnswer::Yes)
        return;
    if (row == m_selected)
        m_selected = 0;
    else if (row < m_selected)
        --m_selected;
    {
        const QSignalBlocker quiet(m_scripts);
        delete m_scripts->takeItem(row);
    }
    m_list.DeleteAt(row);
    UpdateSelection();
}

void CSelectScriptDlg::Run()
{
    if (!Apply())
        return;
    FollowList();
    m_chosen = m_list.GetAt(m_selected);
    if (m_context.run && m_chosen)
        m_context.run(m_context.mode == ScriptMode::Display ? m_list.GetUserValue() : 1, m_chosen, nullptr);
}

void CSelectScriptDlg::OnOK()
{
    if (!Apply())
        return;
    FollowList();
    m_chosen = m_list.GetAt(m_selected);
    if (m_chosen)
        m_list.SeekTo(m_selected);
    done(Accepted);
}

bool CSelectScriptDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scripts && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        RemoveScript();
        return true;
    }
    return CZovDialog::eventFilter(watched, event);
}
