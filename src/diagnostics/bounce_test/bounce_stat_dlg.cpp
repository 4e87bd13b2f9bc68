#include "diagnostics/bounce_test/bounce_stat_dlg.h"

#include "core/files/folders.h"
#include "platform/drives.h"
#include "platform/process.h"
#include "platform/settings.h"
#include "widgets/common/file_dialogs.h"
#include "widgets/form/fields.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <fmt/printf.h>

#include <fstream>

namespace {

struct Column {
    const char* title;
    int width; // pixels at the normal scale
    std::optional<BounceParam> mean;
    int sortKey;
};
constexpr std::array<Column, 6> kColumns{{
    {"CH #", 40, std::nullopt, 0},
    {"FREQUENCY(HZ)", 120, BounceParam::Frequency, 2},
    {"DAMPING", 120, BounceParam::Damping, 3},
    {"RESISTANCE(OHM)", 120, BounceParam::Resistance, 4},
    {"SENSITIVITY", 120, BounceParam::Sensitivity, 5},
    {"TEST RELIABILITY(%)", 150, BounceParam::Reliability, 1},
}};

constexpr std::string_view kViewerCommand = "TextViewer";
constexpr std::string_view kDefaultViewer = "xdg-open";

} // namespace

std::vector<BounceStatRow> BounceStatRowsOf(const CPlotLineRudTest& plot)
{
    std::vector<BounceStatRow> rows;
    for (int row = 0; row < plot.RowCount(); ++row) {
        BounceStatRow& r = rows.emplace_back();
        r.channel = plot.GetChannelText(row);
        r.open = plot.GetOpenText(row);
        for (int p = 0; p < kBounceParams; ++p)
            r.means[static_cast<std::size_t>(p)] = plot.GetStatText(row, static_cast<BounceParam>(p));
    }
    return rows;
}

std::string PlainFileName(std::string_view name)
{
    std::string plain;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        const bool unsafe = u < 32 || u == 127 || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
        plain += unsafe ? '_' : c;
    }
    const auto first = plain.find_first_not_of(" .");
    const auto last = plain.find_last_not_of(" .");
    plain = first == std::string::npos ? std::string() : plain.substr(first, last - first + 1);
    return plain.empty() ? "statistics" : plain;
}

bool ViewTextFile(const std::filesystem::path& file)
{
    std::vector<std::string> words =
        SplitCommandLine(TheSettings().GetText(kCommandsKey, kViewerCommand).value_or(std::string(kDefaultViewer)));
    if (words.empty())
        return false;
    const std::string program = words.front();
    words.erase(words.begin());
    words.push_back(file.string());
    return StartProgram(program, words).has_value();
}

CBounceStatDlg::CBounceStatDlg(Links links, QWidget* parent)
    : CZovDialog("Interactive bounce test statistics", parent), m_links(std::move(links))
{
    Form& form = Body();
    Form& top = form.Row();
    m_spec = &top.Text("spec", "", m_links.cableName).Width(24);
    top.Label("Total tests:");
    top.Label("totalTests", fmt::sprintf("%d", m_links.tests));
    top.Skip();
    m_list = new QTreeWidget;
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setColumnCount(static_cast<int>(kColumns.size()));
    QStringList titles;
    for (const Column& column : kColumns)
        titles << column.title;
    m_list->setHeaderLabels(titles);
    QHeaderView* header = m_list->header();
    header->setSectionsClickable(true);
    header->setDefaultAlignment(Qt::AlignCenter);
    const int unit = m_list->fontMetrics().averageCharWidth();
    int total = 0;
    for (std::size_t c = 0; c < kColumns.size(); ++c) {
        // The widths are for an 8-point font; they grow with the text.
        const int width = kColumns[c].width * std::max(unit, 6) / 6;
        m_list->setColumnWidth(static_cast<int>(c), width);
        total += width;
    }
    m_list->setMinimumSize(std::min(total + 24, 900), 20 * m_list->fontMetrics().height());
    QObject::connect(header, &QHeaderView::sectionClicked, m_list, [this](int column) { ClickColumn(column); });
    form.Add("statistics", m_list);
    Form& bottom = form.Row();
    bottom.Skip();
    bottom.Button("saveIntoFile", "Save into file...", [this] { SaveIntoFile(); });
    CancelButton().Button()->hide();
    CenterButtons();
}

void CBounceStatDlg::OnInitDialog()
{
    FillList();
}

void CBounceStatDlg::FillList()
{
    m_list->clear();
    const std::vector<BounceStatRow> rows = m_links.source.Rows();
    for (const BounceStatRow& row : rows) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, QString::fromStdString(row.channel));
        // An open line's text stands in the first column of values, and the rest stays empty.
        for (std::size_t c = 1; c < kColumns.size(); ++c) {
            const std::string text = !row.open.empty() ? (c == 1 ? row.open : std::string())
                                                       : row.means[static_cast<std::size_t>(*kColumns[c].mean)];
            item->setText(static_cast<int>(c), QString::fromStdString(text));
        }
        for (int c = 0; c < static_cast<int>(kColumns.size()); ++c)
            item->setTextAlignment(c, Qt::AlignCenter);
    }
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
}

void CBounceStatDlg::ClickColumn(int column)
{
    if (column < 0 || column >= static_cast<int>(kColumns.size()))
        return;
    ++m_clicks;
    m_links.source.SortRows(kColumns[static_cast<std::size_t>(column)].sortKey, m_clicks);
    FillList();
    if (column == 0)
        m_clicks = -1;
}

void CBounceStatDlg::SaveIntoFile()
{
    const std::string name = m_spec->Value();
    std::error_code ignored;
    std::filesystem::create_directories(ResolvePath(m_links.folder), ignored);
    CFileFixedDirDlg dialog({.mode = FileRequest::Mode::Save,
                             .title = "Save cable statistics into the file",
                             .folder = m_links.folder,
                             .filter = "Text file (*.txt)|*.txt|All files (*.*)|*.*|",
                             .defaultExtension = "txt",
                             .fileName = PlainFileName(name) + ".txt"},
                            this);
    if (!dialog.DoModal())
        return;
    SaveInto(dialog.GetPathName());
}

bool CBounceStatDlg::SaveInto(const std::string& stored)
{
    const std::filesystem::path file = ResolvePath(stored);
    // Written beside it and renamed at the end, so a failed save leaves the file that was there.
    std::filesystem::path partial = file;
    partial += ".partial";
    bool written = false;
    {
        std::ofstream out(partial, std::ios::trunc);
        written = out && m_links.source.WriteReport(out);
        out.close();
        written = written && !out.fail();
    }
    std::error_code error;
    if (written)
        std::filesystem::rename(partial, file, error);
    if (!written || error) {
        std::filesystem::remove(partial, error);
        if (m_links.tell)
            m_links.tell(fmt::sprintf("CANNOT SAVE GEOPHONE STATISTICS INTO %s", stored));
        return false;
    }
    if (m_links.renameCable)
        m_links.renameCable(m_spec->Value());
    if (m_links.ask && m_links.ask("View geophone statistics file?") && m_links.view && !m_links.view(file) &&
        m_links.tell)
        m_links.tell("CANNOT START THE TEXT VIEWER");
    return true;
}
