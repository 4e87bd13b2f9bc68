#include "dialogs/processing/filter_list_dlg.h"

#include "dialogs/devices/hot_key_dlg.h"
#include "dialogs/processing/command_dlg.h"
#include "dialogs/processing/processing_keys.h"
#include "dialogs/processing/script_list.h"
#include "platform/qt_text.h"
#include "processing/commands/correlation_filter.h"
#include "processing/commands/frequency_filters.h"
#include "processing/commands/simple_filters.h"
#include "processing/commands/spike_filter.h"
#include "widgets/message_dialog.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QListWidget>
#include <algorithm>
#include <fmt/format.h>

namespace {

// Remembered from one opening of the editor to the next while the program runs.
bool g_showExistingScripts = false;

struct StandardCommand {
    const char* name;
    std::unique_ptr<CGenericCmd> (*make)();
};

template <class T>
std::unique_ptr<CGenericCmd> Make()
{
    return std::make_unique<T>();
}

constexpr StandardCommand kStandardCommands[] = {
    {"Low Cut Filter", Make<CHighPassFilter>}, {"High Cut Filter", Make<CLowPassFilter>},
    {"Notch Filter", Make<CStopBandFilter>},   {"Correlation", Make<CCorrelationFilter>},
    {"Spike Filter", Make<CSpikeFilter>},      {"Sum Channels", Make<CSumChannel>},
    {"Time Shift", Make<CTimeShiftFilter>},    {"Maximize Non Zero Data Filter", Make<CMaximizeFilter>},
    {"Scale Filter", Make<CScaleFilter>},      {"Zero Filter", Make<CZeroFilter>},
};

QListWidget* NewList(QAbstractItemView::SelectionMode mode)
{
    auto* list = new ScriptList(48, 14);
    list->setSelectionMode(mode);
    return list;
}

bool Contains(const std::vector<QObject*>& objects, QObject* object)
{
    return std::ranges::find(objects, object) != objects.end();
}

} // namespace

std::vector<std::string> CFilterListDlg::StandardCommandNames()
{
    std::vector<std::string> names;
    for (const StandardCommand& command : kStandardCommands)
        names.emplace_back(command.name);
    return names;
}

std::string CFilterListDlg::HelpText()
{
    const std::string stars(69, '*');
    const std::string indent(18, ' ');
    const char* lines[] = {
        "Use UP and DOWN arrow key to select a filter",
        "Press ENTER key to create and add the selected filter type at the end of created script",
        "Press INS key to create and insert the selected filter type before the current selected filter in script",
        "",
        "Enabling 'show existing script' will add already created script to the list of standard filter",
        "Those script can be inserted, added into current script",
        "Those script can also replace current script",
        "",
        "",
    };
    const char* scriptLines[] = {
        "Use UP and DOWN  select one filter",
        "Press also at same time SHIFT to select a range of several filters",
        "Press left mouse button and CTRL key at same time to pick several",
        "filters one at the time",
        "",
        "Use + key to increase first parameter of selected filters",
        "Use - key to decrease first parameter of selected filters",
        "Use CNTRL and + to increase second parameter of selected filters",
        "Use CNTRL and - to decrease second parameter of selected filters",
        "Use SHIFT key at same time to increase speed of parameter change",
        "Use ALT key at same time to test script while changing parameter",
        "Use * to test entire script",
        "Use / to test selected filters",
        "Use DEL key to delete selected filters",
        "Use ENTER key to change some properties of selected filters",
        "(Select only one filter to change all properties)",
    };
    std::string text;
    const auto line = [&text](const std::string& content) { text += content + "\r\n"; };
    line(stars);
    line(indent + "WHEN AVAILABLE FILTER LIST BOX ACTIVE:");
    line(stars);
    for (const char* content : lines)
        line(content);
    line(stars);
    line(indent + "WHEN CREATED FILTER LIST BOX ACTIVE:");
    line(stars);
    for (const char* content : scriptLines)
        line(content);
    return text;
}

CFilterListDlg::CFilterListDlg(CCmdScript& script, const CCmdScriptArray* names, ScriptEditContext context,
                               ScriptDialogs& dialogs, QWidget* parent)
    : CZovDialog("Advanced Filter Script", parent), m_script(script), m_names(names), m_openedName(script.GetName()),
      m_context(std::move(context)), m_dialogs(dialogs), m_standardCount(static_cast<int>(std::size(kStandardCommands)))
{
    const bool display = m_context.mode == ScriptMode::Display;
    const bool canRun = static_cast<bool>(m_context.run);
    Form& form = Body();
    m_name = &form.Text("name", "Script Name:", script.GetName());

    Form& sides = form.Row();
    Form& available = sides.Group("Available Filters Type", "availableGroup");
    m_available = NewList(QAbstractItemView::SingleSelection);
    available.Add("available", m_available);
    m_existing = &available.Check("showExisting", "Display Existing Script", g_showExistingScripts).OnChange([this] {
        ShowExistingScripts(m_existing->Value());
    });

    Form& placing = sides.Column();
    m_add = &placing.Button("add", "ADD   >>", [this] { Place(Placing::Add); });
    m_insert = &placing.Button("insert", "INSERT >>", [this] { Place(Placing::Insert); });
    m_replace = &placing.Button("replace", "REPLACE >>", [this] { Place(Placing::Replace); });

    Form& custom = sides.Group("Custom Filter Script", "scriptGroup");
    m_commands = NewList(QAbstractItemView::ExtendedSelection);
    custom.Add("commands", m_commands);

    Form& commandButtons = sides.Column();
    m_properties = &commandButtons.Button("properties", "Properties", [this] { EditProperties(); });
    m_remove = &commandButtons.Button("remove", "Remove", [this] { RemoveSelected(); });
    m_moveUp = &commandButtons.Button("moveUp", "Move Up", [this] { MoveSelected(-1); });
    m_moveDown = &commandButtons.Button("moveDown", "Move Down", [this] { MoveSelected(1); });
    m_runFilter =
        &commandButtons.Button("runFilter", display ? "Test Filter" : "Run Filter Now", [this] { TestCommand(); });
    m_runScript =
        &commandButtons.Button("runScript", display ? "Test Script" : "Run Script Now", [this] { TestScript(); });
    m_runFilter->Show(canRun);
    m_runScript->Show(canRun);
    AddButton("help", "HELP", [this] { CHotKeyDlg(HelpText(), this).DoModal(); });

    m_availableSide = {m_available, m_add->Button(), m_insert->Button(), m_replace->Button(), m_existing->Widget()};
    m_scriptSide = {m_commands,           m_properties->Button(), m_remove->Button(),   m_moveUp->Button(),
                    m_moveDown->Button(), m_runFilter->Button(),  m_runScript->Button()};
    for (QObject* control : m_availableSide)
        control->installEventFilter(this);
    for (QObject* control : m_scriptSide)
        control->installEventFilter(this);

    connect(m_available, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(m_commands, &QListWidget::itemSelectionChanged, this, [this] {
        if (!DroppedEmptyEntries())
            UpdateButtons();
    });
    connect(m_commands, &QListWidget::itemDoubleClicked, this, [this] { EditProperties(); });

    OnCheck([this] {
        if (m_script.IsEmpty())
            ShowMessage(this, "Warning: Script does not contains any filters or commands.\n");
        const std::string name = m_name->Value();
        if (!m_names)
            return true;
        if (name.empty())
            return m_name->Refuse("Script name can not be blank.\nPlease choose a unique name");
        if (name == m_openedName)
            return true;
        if (m_names->ContainsName(name))
            return m_name->Refuse(fmt::format("Script name {} already exist.\nPlease choose a unique name", name));
        return true;
    });
    OnStore([this] { m_script.SetName(m_name->Value()); });
}

void CFilterListDlg::OnInitDialog()
{
    FillAvailable();
    m_available->setCurrentRow(0);
    m_script.RemoveNullItems();
    FillCommands({0});
    if (!m_script.GetName().empty())
        m_commands->setFocus();
    else
        m_name->Focus();
    UpdateButtons();
}

void CFilterListDlg::FillAvailable()
{
    m_available->clear();
    for (const StandardCommand& command : kStandardCommands)
        m_available->addItem(command.name);
    if (g_showExistingScripts && m_context.existingScripts)
        for (const auto& script : *m_context.existingScripts)
            if (script)
                m_available->addItem(ToQString(script->GetSummaryText()));
    SetListBoxHorizontalExtent(*m_available);
}

void CFilterListDlg::FillCommands(std::vector<int> select)
{
    const QSignalBlocker quiet(m_commands);
    m_commands->clear();
    for (const auto& command : m_script)
        m_commands->addItem(ToQString(command ? command->GetDescription() : std::string()));
    for (const int row : select)
        if (QListWidgetItem* item = m_commands->item(row)) {
            item->setSelected(true);
            m_commands->setCurrentItem(item, QItemSelectionModel::Select);
        }
    SetListBoxHorizontalExtent(*m_commands);
    UpdateButtons();
}

void CFilterListDlg::ShowCommandLine(int index)
{
    if (QListWidgetItem* item = m_commands->item(index); item && m_script.GetAt(index)) {
        item->setText(ToQString(m_script.GetAt(index)->GetDescription()));
        item->setSelected(true);
    }
    SetListBoxHorizontalExtent(*m_commands);
}

std::vector<int> CFilterListDlg::SelectedCommands() const
{
    std::vector<int> rows;
    for (int row = 0; row < m_commands->count(); ++row)
        if (m_commands->item(row)->isSelected())
            rows.push_back(row);
    return rows;
}

bool CFilterListDlg::IsExistingScript(int row) const
{
    return row >= m_standardCount && m_context.existingScripts &&
           m_context.existingScripts->GetAt(row - m_standardCount) != nullptr;
}

void CFilterListDlg::UpdateButtons()
{
    const int kind = m_available->currentRow();
    const std::size_t selected = SelectedCommands().size();
    const bool offered = kind >= 0 && (kind < m_standardCount || IsExistingScript(kind));
    m_add->Enable(offered);
    m_insert->Enable(offered && selected == 1);
    m_replace->Enable(offered && IsExistingScript(kind));

    const bool any = selected > 0;
    const bool one = selected == 1;
    const bool movable = one && m_script.GetCount() > 1;
    m_properties->Enable(any);
    m_remove->Enable(any);
    m_runScript->Enable(any);
    m_runFilter->Enable(one);
    m_moveUp->Enable(movable);
    m_moveDown->Enable(movable);
}

bool CFilterListDlg::DroppedEmptyEntries()
{
    if (!m_script.RemoveNullItems())
        return false;
    FillCommands({0});
    return true;
}

void CFilterListDlg::Place(Placing placing)
{
    const int kind = m_available->currentRow();
    if (kind < 0)
        return;
    const std::vector<int> selected = SelectedCommands();
    // Insertion goes before the last of the selected commands; without one it is an addition.
    const int insertAt = selected.empty() ? -1 : selected.back();
    const bool inserting = placing == Placing::Insert && insertAt >= 0;

    if (kind < m_standardCount) {
        if (placing == Placing::Replace)
            return;
        const int index = inserting ? insertAt : m_script.GetCount();
        m_script.InsertAt(index, kStandardCommands[kind].make());
        m_script.SetCurrentIndex(index);
        if (!EditWithDialog(m_dialogs, *m_script.GetAt(index), true, &m_script, m_context)) {
            m_script.DeleteAt(index);
            return;
        }
        FillCommands({index});
        return;
    }
    const CCmdScript* other =
        IsExistingScript(kind) ? m_context.existingScripts->GetAt(kind - m_standardCount) : nullptr;
    if (!other) {
        ShowMessage(this, "Filter Not Implemented!!!");
        return;
    }
    switch (placing) {
    case Placing::Add: m_script.AppendCopies(*other); break;
    case Placing::Insert:
        if (inserting)
            m_script.InsertCopiesAt(insertAt, *other);
        else
            m_script.AppendCopies(*other);
        break;
    case Placing::Replace: {
        // The name stays the one being typed.
        m_script = *other;
        break;
    }
    }
    m_script.RemoveNullItems();
    FillCommands({insertAt < 0 ? 0 : std::min(insertAt + 1, m_script.GetCount() - 1)});
}

void CFilterListDlg::EditProperties()
{
    if (DroppedEmptyEntries())
        return;
    const std::vector<int> selected = SelectedCommands();
    if (selected.empty())
        return;
    if (selected.size() == 1) {
        m_script.SetCurrentIndex(selected.front());
        if (EditWithDialog(m_dialogs, *m_script.GetAt(selected.front()), true, &m_script, m_context))
            ShowCommandLine(selected.front());
        return;
    }
    bool enable = true;
    if (!EditEnableOfSelection(enable, this))
        return;
    for (const int index : selected)
        if (m_script.GetAt(index)->SetEnable(enable))
            ShowCommandLine(index);
}

void CFilterListDlg::RemoveSelected()
{
    if (DroppedEmptyEntries())
        return;
    const std::vector<int> selected = SelectedCommands();
    if (selected.empty())
        return;
    if (ShowMessage(this, "Are you sure you want to remove all selected filters?\n",
                    {BoxButtons::YesNo, BoxIcon::Warning, BoxDefault::Second}) != BoxAnswer::Yes)
        return;
    for (auto index = selected.rbegin(); index != selected.rend(); ++index)
        m_script.DeleteAt(*index);
    const int count = m_script.GetCount();
    FillCommands(count == 0 ? std::vector<int>{} : std::vector<int>{std::min(selected.front(), count - 1)});
}

void CFilterListDlg::MoveSelected(int direction)
{
    const std::vector<int> selected = SelectedCommands();
    if (selected.empty())
        return;
    const int from = selected.front();
    const int to = from + direction;
    if (to < 0 || to >= m_script.GetCount())
        return;
    m_script.MoveItem(from, to);
    FillCommands({to});
}

void CFilterListDlg::StepSelected(int direction, bool second, bool fast, bool alt)
{
    if (DroppedEmptyEntries())
        return;
    const int steps = fast ? kFastSteps : 1;
    for (const int index : SelectedCommands()) {
        CGenericCmd& command = *m_script.GetAt(index);
        const bool changed = second ? (direction > 0 ? command.IncreaseParam2(steps) : command.DecreaseParam2(steps))
                                    : (direction > 0 ? command.IncreaseParam1(steps) : command.DecreaseParam1(steps));
        if (changed)
            ShowCommandLine(index);
    }
    if (alt && m_context.mode == ScriptMode::Display)
        TestScript();
}

void CFilterListDlg::TestCommand()
{
    const std::vector<int> selected = SelectedCommands();
    if (selected.empty() || !m_context.run || !Apply())
        return;
    m_context.run(1, nullptr, m_script.GetAt(selected.front()));
}

void CFilterListDlg::TestScript()
{
    if (m_context.run && Apply())
        m_context.run(1, &m_script, nullptr);
}

void CFilterListDlg::ShowExistingScripts(bool show)
{
    const int kind = m_available->currentRow();
    g_showExistingScripts = show;
    FillAvailable();
    m_available->setCurrentRow(std::min(kind, m_available->count() - 1));
    UpdateButtons();
}

bool CFilterListDlg::HandleAvailableKey(QObject* watched, int key)
{
    if (!Contains(m_availableSide, watched) || m_available->currentRow() < 0)
        return false;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: Place(Placing::Add); return true;
    case Qt::Key_Insert: Place(Placing::Insert); return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int row = m_available->currentRow() + (key == Qt::Key_Up ? -1 : 1);
        if (row >= 0 && row < m_available->count())
            m_available->setCurrentRow(row);
        return true;
    }
    default: return false;
    }
}

bool CFilterListDlg::HandleScriptKey(QObject* watched, const QKeyEvent& event)
{
    if (!Contains(m_scriptSide, watched))
        return false;
    const int key = event.key();
    const bool ctrl = event.modifiers().testFlag(Qt::ControlModifier);
    const std::vector<int> selected = SelectedCommands();
    const bool display = m_context.mode == ScriptMode::Display;
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && ctrl) {
        if (selected.size() != 1)
            return false;
        MoveSelected(key == Qt::Key_Up ? -1 : 1);
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        EditProperties();
        return true;
    }
    if (key == Qt::Key_Delete) {
        RemoveSelected();
        return false;
    }
    if (const auto action = ProcessingKeyOf(event)) {
        const StepModifiers held = StepModifiersOf(event);
        if (*action == ProcessingKey::TestScript && display)
            TestScript();
        else if (*action == ProcessingKey::TestCommand && display && selected.size() == 1)
            TestCommand();
        else if (*action == ProcessingKey::StepUp || *action == ProcessingKey::StepDown)
            StepSelected(*action == ProcessingKey::StepUp ? 1 : -1, held.second, held.fast, held.alt);
        return false;
    }
    // On the buttons the arrows move the selection, which on the list they do by themselves.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && watched != m_commands && !selected.empty()) {
        const int row = selected.front() + (key == Qt::Key_Up ? -1 : 1);
        if (row < 0 || row >= m_commands->count())
            return true;
        m_commands->item(selected.front())->setSelected(false);
        m_commands->item(row)->setSelected(true);
        m_commands->setCurrentRow(row, QItemSelectionModel::NoUpdate);
        return true;
    }
    return false;
}

bool CFilterListDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return CZovDialog::eventFilter(watched, event);
    const auto& key = static_cast<const QKeyEvent&>(*event);
    const bool taken = HandleAvailableKey(watched, key.key()) || HandleScriptKey(watched, key);
    return taken && !key.modifiers().testFlag(Qt::AltModifier);
}

void CFilterListDlg::OnOK()
{
    QWidget* focus = focusWidget();
    if (focus == m_commands)
        EditProperties();
    else if (focus == m_available)
        Place(Placing::Add);
    else
        CZovDialog::OnOK();
}
