#include "dialogs/network/debug_features_dlg.h"

#include "core/logging/debug_console.h"
#include "core/logging/debug_switches.h"
#include "platform/qt_text.h"

#include <QContextMenuEvent>
#include <QListWidget>

#include <array>

namespace {

constexpr int kIdRole = Qt::UserRole;

// A list of check boxes whose selection goes when it loses the focus, with a menu to tick or clear the selected lines.
class CheckList : public QListWidget {
public:
    using Action = std::function<void(bool check)>;

    explicit CheckList(Action onSelected = {}) : m_onSelected(std::move(onSelected))
    {
        setSelectionMode(QAbstractItemView::ExtendedSelection);
    }

    void Append(const std::string& text, bool checked, int id)
    {
        auto* item = new QListWidgetItem(ToQString(text), this);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        item->setData(kIdRole, id);
    }

    bool Checked(int row) const { return item(row)->checkState() == Qt::Checked; }
    int Id(int row) const { return item(row)->data(kIdRole).toInt(); }

    void CheckAll(bool check, bool selectedOnly = false)
    {
        for (int row = 0; row < count(); ++row)
            if (!selectedOnly || item(row)->isSelected())
                item(row)->setCheckState(check ? Qt::Checked : Qt::Unchecked);
    }

protected:
    void focusOutEvent(QFocusEvent* event) override
    {
        QListWidget::focusOutEvent(event);
        // A context menu takes the focus for a moment; its lines act on the selection.
        if (event->reason() != Qt::PopupFocusReason)
            clearSelection();
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        if (!m_onSelected)
            return;
        QMenu menu(this);
        menu.addAction("Check Selected  Items", [this] { m_onSelected(true); })->setObjectName("checkSelected");
        menu.addAction("Uncheck Selected Items", [this] { m_onSelected(false); })->setObjectName("uncheckSelected");
        menu.exec(event->globalPos());
    }

private:
    Action m_onSelected;
};

// Each switch of the table whose kind is wanted, in the table's order, from the lowest level up.
void AppendSwitches(CheckList& list, const DebugSwitchTable& table, DebugItem::Kind kind)
{
    for (int level = 0; level <= 5; ++level)
        for (const DebugItem& item : table.Items())
            if (item.kind == kind && item.level == level)
                list.Append(item.text, table.Value(item.id), item.id);
}

void StoreSwitches(const CheckList& list, DebugSwitchTable& table)
{
    for (int row = 0; row < list.count(); ++row)
        table.SetValue(list.Id(row), list.Checked(row));
}

CheckList& ListOf(QListWidget* list)
{
    return static_cast<CheckList&>(*list);
}

} // namespace

CDebugFeaturesDlg::CDebugFeaturesDlg(std::vector<int> boardsPerLine, QWidget* parent)
    : CZovDialog("Zodevad Urozedidovu Zaraz Debug Features", parent), m_boardsPerLine(std::move(boardsPerLine))
{
    auto* items = new CheckList();
    m_items = items;
    DebugSwitchTable& table = DebugFeatureSwitches();
    for (const DebugItem::Kind kind : {DebugItem::Kind::Console, DebugItem::Kind::Log, DebugItem::Kind::Display})
        AppendSwitches(*items, table, kind);
    items->setMinimumSize(460, 360);
    Body().Add("items", items);
    Body().Button("captureFilters", "Brenlo Packets Capture Filters",
                  [this] { CCaptureDlg(m_boardsPerLine, this).DoModal(); });

    AddApplyButton();
    CancelButton().Show(false);
    OnStore([this, &table] {
        StoreSwitches(ListOf(m_items), table);
        ApplyDebugFeatures();
        WriteDebugFeaturesToRegistry(m_boardsPerLine);
    });
}

CCaptureDlg::CCaptureDlg(std::vector<int> boardsPerLine, QWidget* parent)
    : CZovDialog("Brenlo Packets Capture Filters", parent), m_boardsPerLine(std::move(boardsPerLine)),
      m_dumpLength(HexDumpLength())
{
    const auto selected = [this](bool check) { CheckSelected(check); };
    auto* fields = new CheckList(selected);
    auto* boards = new CheckList(selected);
    auto* commands = new CheckList(selected);
    m_fields = fields;
    m_boards = boards;
    m_commands = commands;

    for (const DebugItem::Kind kind : {DebugItem::Kind::Log, DebugItem::Kind::Display}) {
        AppendSwitches(*fields, CaptureSwitches(), kind);
        AppendSwitches(*commands, CommandCaptureSwitches(), kind);
    }
    for (const bool log : {true, false})
        for (int line = 0; line < static_cast<int>(m_boardsPerLine.size()); ++line)
            for (int board = 0; board < m_boardsPerLine[line]; ++board) {
                const TraceTargets targets = BoardCaptureTargets(line, board);
                boards->Append(fmt::sprintf("%s Segment %2d Quarvel %2d", log ? "Log" : "Display", line + 1, board + 1),
                               log ? targets.log : targets.display, 0);
            }

    Form& lists = Body().Row();
    const std::pair<const char*, QListWidget*> columns[] = {
        {"Field Filter", fields}, {"Quarvel Board Filter", boards}, {"VQ Command Filter", commands}};
    const char* names[] = {"fields", "boards", "commands"};
    for (int column = 0; column < 3; ++column) {
        Form& group = lists.Column();
        group.Label(columns[column].first);
        // The commands' names are the longest; all three lists stay within a 1024-pixel screen.
        columns[column].second->setMinimumSize(std::array{300, 220, 420}[column], 360);
        group.Add(names[column], columns[column].second);
    }
    Form& row = Body().Row();
    row.Button("checkAll", "Check All", [this] { CheckAll(true); });
    row.Button("uncheckAll", "Uncheck All", [this] { CheckAll(false); });
    row.Number("maxBytes", "Max Bytes", &m_dumpLength).Range(0, kMaxHexDumpLength);

    AddApplyButton();
    CancelButton().Show(false);
    OnStore([this] {
        StoreSwitches(ListOf(m_fields), CaptureSwitches());
        StoreSwitches(ListOf(m_commands), CommandCaptureSwitches());
        SetHexDumpLength(m_dumpLength);
        StoreBoards();
    });
}

void CCaptureDlg::CheckAll(bool check)
{
    for (QListWidget* list : {m_fields, m_boards, m_commands})
        ListOf(list).CheckAll(check);
}

void CCaptureDlg::CheckSelected(bool check)
{
    for (QListWidget* list : {m_fields, m_boards, m_commands})
        ListOf(list).CheckAll(check, true);
}

void CCaptureDlg::StoreBoards() const
{
    const CheckList& boards = ListOf(m_boards);
    int total = 0;
    for (const int count : m_boardsPerLine)
        total += count;
    int row = 0;
    for (int line = 0; line < static_cast<int>(m_boardsPerLine.size()); ++line)
        for (int board = 0; board < m_boardsPerLine[line]; ++board, ++row)
            SetBoardCaptureTargets(line, board, {.log = boards.Checked(row), .display = boards.Checked(total + row)});
}

void EditDebugFeatures(QWidget* frame, std::vector<int> boardsPerLine)
{
    CDebugFeaturesDlg(std::move(boardsPerLine), frame).DoModal();
}
