#include "survey/dialogs/operator_log_dialog.h"

#include "core/files/file_helpers.h"
#include "core/files/folders.h"
#include "core/operator/messages.h"
#include "platform/drives.h"
#include "platform/file.h"

#include "widgets/message_dialog.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <optional>

namespace {

constexpr std::string_view kSeparator = "  : ";
constexpr std::size_t kMaxLine = 255;

std::string SurveyTemplatePath()
{
    return MakeParamsFilePath("Template\\QV_Survey.tmp");
}

std::string StandardTemplatePath()
{
    return MakeParamsFilePath("Template\\StdLand.tmp");
}

// Nothing when the file cannot be read.
std::optional<std::vector<std::string>> ReadTemplate(const std::string& storedPath)
{
    const auto text = ReadTextFile(ResolvePath(storedPath));
    if (!text)
        return std::nullopt;
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text->size()) {
        std::size_t end = text->find('\n', start);
        if (end == std::string::npos)
            end = text->size();
        std::string line = text->substr(start, std::min(end - start, kMaxLine));
        if (line.ends_with('\r'))
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> ReadLines(const std::string& storedPath)
{
    return ReadTemplate(storedPath).value_or(std::vector<std::string>());
}

std::vector<OperatorLogItem> ParseLines(const std::vector<std::string>& lines)
{
    std::vector<OperatorLogItem> items;
    for (const std::string& line : lines)
        items.push_back(ParseOperatorLogLine(line));
    return items;
}

std::string Cell(const QTableWidget& table, int row, int column)
{
    const QTableWidgetItem* item = table.item(row, column);
    return item ? item->text().toStdString() : std::string();
}

} // namespace

OperatorLogItem ParseOperatorLogLine(std::string_view line)
{
    const std::size_t separator = line.find(kSeparator);
    if (separator == std::string_view::npos)
        return {std::string(line), {}};
    return {std::string(line.substr(0, separator)), std::string(line.substr(separator + kSeparator.size()))};
}

std::string FormatOperatorLogLine(const OperatorLogItem& item)
{
    return item.item.empty() ? item.description : item.item + std::string(kSeparator) + item.description;
}

std::vector<OperatorLogItem> ReadOperatorLogItems()
{
    // A survey whose list was emptied keeps it empty; only a survey without a list starts from the standard one.
    auto lines = ReadTemplate(SurveyTemplatePath());
    if (!lines)
        lines = ReadTemplate(StandardTemplatePath());
    return ParseLines(lines.value_or(std::vector<std::string>()));
}

std::vector<std::string> ReadOperatorLogTemplate()
{
    return ReadLines(SurveyTemplatePath());
}

COperatorLogDlg::COperatorLogDlg(bool crosswell, QWidget* parent)
    : CZovDialog("Operator Log", parent), m_table(new QTableWidget(0, 2))
{
    m_table->setHorizontalHeaderLabels({"Log Item     ", "Description  "});
    m_table->setColumnWidth(0, 150);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setMinimumSize(480, 260);
    Fill(ReadOperatorLogItems());

    Form& form = Body();
    form.Label(crosswell ? "Items of the crosswell survey's log" : "Items of the survey's log");
    form.Add("items", m_table);
    Form& buttons = form.Row();
    buttons.Button("insert", "&Insert", [this] { InsertRow(); });
    buttons.Button("delete", "&Delete", [this] { DeleteRow(); });
    buttons.Button("moveUp", "Move &Up", [this] { MoveRow(-1); });
    buttons.Button("moveDown", "Move Do&wn", [this] { MoveRow(1); });
    buttons.Button("defaultTemplate", "Default &Template", [this] { UseStandardList(); });

    OnStore([this] {
        std::string text;
        for (int row = 0; row < m_table->rowCount(); ++row)
            text += FormatOperatorLogLine({Cell(*m_table, row, 0), Cell(*m_table, row, 1)}) + "\n";
        // The list's folder is made at its first save, and is on the disk before the list is.
        const std::error_code made = MakeFolders(ResolvePath(MakeParamsFilePath("Template")));
        const Replacement replaced =
            made ? Replacement{made, false} : ReplaceFile(ResolvePath(SurveyTemplatePath()), AsBytes(text));
        if (replaced) {
            const std::string told = ReplaceFailureText("the operator log list", SurveyTemplatePath(), replaced);
            FormatLogMessage("*** %s\n", told);
            PostMessageBox(told, BoxIcon::Error);
        }
    });
}

void COperatorLogDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Insert)
        InsertRow();
    else if (event->key() == Qt::Key_Delete && !m_table->isPersistentEditorOpen(m_table->currentItem()))
        DeleteRow();
    else
        CZovDialog::keyPressEvent(event);
}

void COperatorLogDlg::Fill(const std::vector<OperatorLogItem>& items)
{
    m_table->setRowCount(0);
    for (const OperatorLogItem& item : items) {
        const int row = m_table->rowCount();
        m_table->insertRow(row);
        m_table->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(item.item)));
        m_table->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(item.description)));
    }
    if (items.empty())
        InsertRow();
    m_table->setCurrentCell(0, 0);
}

void COperatorLogDlg::InsertRow()
{
    const int row = std::max(m_table->currentRow(), 0);
    m_table->insertRow(row);
    m_table->setItem(row, 0, new QTableWidgetItem("New Item"));
    m_table->setItem(row, 1, new QTableWidgetItem());
    m_table->setCurrentCell(row, 0);
}

void COperatorLogDlg::DeleteRow()
{
    const int row = m_table->currentRow();
    if (row < 0)
        return;
    // The last row goes too: an emptied list is stored empty.
    m_table->removeRow(row);
}

void COperatorLogDlg::MoveRow(int step)
{
    const int row = m_table->currentRow();
    const int other = row + step;
    if (row < 0 || other < 0 || other >= m_table->rowCount())
        return;
    for (int column = 0; column < m_table->columnCount(); ++column) {
        QTableWidgetItem* moving = m_table->takeItem(row, column);
        m_table->setItem(row, column, m_table->takeItem(other, column));
        m_table->setItem(other, column, moving);
    }
    m_table->setCurrentCell(other, m_table->currentColumn());
    m_table->scrollToItem(m_table->currentItem());
}

// The crew's own list is replaced by the standard one, in the form that a survey without a list of its own starts with.
void COperatorLogDlg::UseStandardList()
{
    const std::optional<std::vector<std::string>> lines = ReadTemplate(StandardTemplatePath());
    if (!lines) {
        ShowMessage(this, "Cannot read the standard operator log list " + StandardTemplatePath(), BoxIcon::Warning);
        return;
    }
    Fill(ParseLines(*lines));
    m_table->setFocus();
}

CNoteDlg::CNoteDlg(const std::string& timeStamp, std::string& note, QWidget* parent)
    : CZovDialog("Operator Note", parent)
{
    Body().Text("timeStamp", "Time", timeStamp).ReadOnly();
    Body().Text("note", "Note", &note).MaxLength(80);
}
