#include "geometry/refraction/layer_assign_dlg.h"

#include "core/operator/messages.h"
#include "platform/file.h"
#include "widgets/message_dialog.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <fmt/printf.h>
#include <numeric>
#include <sstream>

namespace {

constexpr const char* kAssignmentInstruction =
    "USE CURSOR KEYS TO MOVE CURSOR. USE 0-5 KEYS TO ASSIGN LAYERS.\nPUSH '-' KEY, MOVE CURSOR, THEN PUSH 0-5 KEY FOR "
    "GROUP ASSIGNMENT.\nPUSH ENTER FOR DEPTH PROFILE OR CLEAR (or ESC) TO ABORT LAYER ASSIGNMENT.";
constexpr const char* kResultInstruction =
    "USE LEFT/RIGHT TO TOGGLE DISPLAY.  USE UP KEY TO GO BACK.  \nPUSH ENTER TO PRINT REPORT OR CLR (or ESC) WHEN "
    "DONE.";

// The plot area: white, and drawn by the dialog.
class PlotArea : public QWidget {
public:
    explicit PlotArea(CLayerAssignDlg& dialog) : m_dialog(dialog)
    {
        setMinimumSize(720, 420);
        // The keys come here and go on to the dialog.
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        m_dialog.PaintPlot(painter, rect());
    }

private:
    CLayerAssignDlg& m_dialog;
};

void Grow(ValueRange& range)
{
    const float margin = (range.high - range.low) / 20;
    range.low -= margin;
    range.high += margin;
}

} // namespace

CLayerAssignDlg::CLayerAssignDlg(RefractionSpread& spread, bool metric, View view, std::filesystem::path delqaFolder,
                                 Printing printing, QWidget* parent)
    : CZovDialog("Layer Assignment", parent), m_spread(spread), m_metric(metric), m_view(view),
      m_folder(std::move(delqaFolder)), m_printing(std::move(printing))
{
    Form& form = Body();
    m_area = new PlotArea(*this);
    form.Add("plot", m_area);
    form.Label("currentFile", "");
    form.Label("instruction", view == View::Assignment ? kAssignmentInstruction : kResultInstruction);
    OkButton().SetText(view == View::Assignment ? "Co&ntinue" : "&Print Report");
    CancelButton().SetText("&Cancel");
    AddButton("togglePlot", "&Toggle Plot", [this] {
        m_depthPlot = m_depthPlot == 1 ? 2 : 1;
        m_area->update();
    });
    AddButton("back", "&Back", [this] { done(QDialog::Accepted); });
    if (view == View::Assignment) {
        HideControl("togglePlot");
        HideControl("back");
    }
}

CLayerAssignDlg::~CLayerAssignDlg() = default;

void CLayerAssignDlg::OnInitDialog()
{
    m_area->setFocus();
}

int CLayerAssignDlg::SlotCount() const
{
    return m_spread.stationCount + (m_spread.startPseudo ? 0 : 1);
}

const RefractionShot& CLayerAssignDlg::Shot(int index) const
{
    return *m_spread.shots.at(static_cast<std::size_t>(index));
}

std::vector<int> CLayerAssignDlg::ShotOrder(int slot) const
{
    std::vector<int> order(static_cast<std::size_t>(m_spread.shotCount));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [this, slot](int a, int b) { return Shot(a).Slot(slot).timeMs < Shot(b).Slot(slot).timeMs; });
    return order;
}

bool CLayerAssignDlg::Prepare()
{
    // The time-distance plot's ranges, for the screen and for the report.
    m_plot.times = {1000, 0};
    m_plot.locations = {100000, -100000};
    WidenByPickTimes(m_spread, m_plot.times);
    WidenByLocations(m_spread, m_plot.locations);
    Grow(m_plot.times);
    Grow(m_plot.locations);
    m_plot.metric = m_metric;
    if (m_view == View::Result) {
        const std::optional<std::filesystem::path> file = FindFileNoCase(m_folder, "ZPlot.OUT");
        if (!file) {
            ShowMessage(this, "Error in DELQA.  See DELQA.out.");
            return false;
        }
        m_result = ReadZPlot(*file);
        if (!m_result) {
            ShowMessage(this, "ERROR WHILE READING ZPlot.out");
            return false;
        }
        m_metric = m_result->metric;
        return true;
    }
    bool found = false;
    for (int slot = 0; slot < SlotCount() && !found; ++slot)
        for (const int shot : ShotOrder(slot))
            if (Shot(shot).Slot(slot).picked) {
                m_shot = shot;
                m_slot = slot;
                found = true;
                break;
            }
    if (!found) {
        ShowMessage(this, "NO VALID PHONE IN THE SPREAD(S)");
        return false;
    }
    if (HasNoLayerCodes(m_spread))
        AssignLayersAutomatically(m_spread);
    ShowCurrentFile();
    return true;
}

void CLayerAssignDlg::PaintPlot(QPainter& painter, const QRect& area)
{
    if (m_view == View::Result) {
        if (m_result)
            DrawDepthPlot(painter, area, *m_result, m_depthPlot);
        return;
    }
    m_plot.currentShot = m_shot;
    m_plot.currentSlot = m_slot;
    m_plot.group = m_group;
    m_plot.groupStart = m_groupStart;
    DrawTimeDistance(painter, area, m_spread, m_plot);
}

void CLayerAssignDlg::ShowCurrentFile()
{
    SetControlText("currentFile", m_view == View::Assignment && m_shot < m_spread.shotCount
                                      ? fmt::sprintf("CURRENT POINT IS FROM FILE %s", Shot(m_shot).path)
                                      : std::string());
}

void CLayerAssignDlg::MoveAlongShot(int direction)
{
    const RefractionShot& shot = Shot(m_shot);
    const int last = SlotCount() - 1;
    if (direction < 0) {
        for (int slot = m_slot - 1; slot >= 0; --slot)
            if (shot.Slot(slot).picked) {
                m_slot = slot;
                return;
            }
        return;
    }
    if (m_slot >= last)
        return;
    for (int slot = m_slot + 1; slot < last; ++slot)
        if (shot.Slot(slot).picked) {
            m_slot = slot;
            return;
        }
    m_slot = last;
}

void CLayerAssignDlg::MoveAcrossShots(int direction)
{
    const std::vector<int> order = ShotOrder(m_slot);
    const auto at = std::find(order.begin(), order.end(), m_shot) - order.begin();
    const auto next = at + direction;
    if (next >= 0 && next < std::ssize(order))
        m_shot = order[static_cast<std::size_t>(next)];
}

void CLayerAssignDlg::AssignCode(int code)
{
    RefractionShot& shot = *m_spread.shots.at(static_cast<std::size_t>(m_shot));
    if (m_group) {
        for (int slot = std::min(m_groupStart, m_slot); slot <= std::max(m_groupStart, m_slot); ++slot)
            shot.Slot(slot).layer = code;
        m_group = false;
    } else {
        shot.Slot(m_slot).layer = code;
    }
}

void CLayerAssignDlg::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (m_view == View::Result) {
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            m_depthPlot = m_depthPlot == 1 ? 2 : 1;
            m_area->update();
            return;
        }
        if (key == Qt::Key_Up) {
            done(QDialog::Accepted);
            return;
        }
        CZovDialog::keyPressEvent(event);
        return;
    }
    switch (key) {
    case Qt::Key_Left: MoveAlongShot(-1); break;
    case Qt::Key_Right: MoveAlongShot(1); break;
    case Qt::Key_Up: MoveAcrossShots(1); break;
    case Qt::Key_Down: MoveAcrossShots(-1); break;
    case Qt::Key_Minus:
        m_groupStart = m_slot;
        m_group = !m_group;
        break;
    default:
        if (key >= Qt::Key_0 && key <= Qt::Key_5) {
            AssignCode(key - Qt::Key_0);
            break;
        }
        CZovDialog::keyPressEvent(event);
        return;
    }
    ShowCurrentFile();
    m_area->update();
}

void CLayerAssignDlg::OnOK()
{
    if (m_view == View::Assignment) {
        CZovDialog::OnOK();
        return;
    }
    PrintReport();
    done(QDialog::Rejected);
}

bool CLayerAssignDlg::PrintReport()
{
    const std::optional<std::filesystem::path> listing = FindFileNoCase(m_folder, "DELQA.OUT");
    const std::filesystem::path zplot = FindFileNoCase(m_folder, "ZPlot.OUT").value_or(m_folder / "ZPlot.OUT");
    TimeDistanceView plot = m_plot;
    plot.printing = true;
    bool wide = false;
    const bool thermal = IsThermalPrinter(m_printing.setup.DeviceName(), &wide);
    // The print reads the spread while it runs; the dialog's end waits for it.
    const RefractionSpread* spread = &m_spread;
    // Without a printer the report becomes a PDF file beside the files that it prints.
    return m_print.Start(m_printing.setup, m_folder, m_printing.factory, "DELQA Printing",
                         [=](QPrinter& printer, const PrintJob::Control&) {
                             QPainter painter;
                             if (!painter.begin(&printer)) {
                                 PostMessageBox("Failed! Run Printer Setup First.");
                                 return;
                             }
                             if (thermal)
                                 painter.setFont(QFont("Courier New", 7));
                             const QRect page =
                                 printer.pageLayout()
                                     .paintRectPixels(printer.resolution())
                                     .translated(-printer.pageLayout().paintRectPixels(printer.resolution()).topLeft());
                             const QFontMetrics metrics = painter.fontMetrics();
                             const int line = metrics.height() + metrics.leading();
                             const std::optional<std::string> text = listing ? ReadTextFile(*listing) : std::nullopt;
                             if (!text) {
                                 PostMessageBox("Cannot open DELQA.OUT");
                             } else {
                                 std::istringstream lines(*text);
                                 int y = 0;
                                 for (std::string row; std::getline(lines, row);) {
                                     if (!row.empty() && row.back() == '\r')
                                         row.pop_back();
                                     if (y + line > page.height()) {
                                         printer.newPage();
                                         y = 0;
                                     }
                                     if (row.empty())
                                         painter.drawLine(0, y, 0, y + line);
                                     else
                                         painter.drawText(0, y + metrics.ascent(), QString::fromLatin1(row.c_str()));
                                     y += line;
                                 }
                             }
                             QRect plots = page;
                             if (thermal)
                                 plots.setHeight(page.height() * 7 / 10);
                             printer.newPage();
                             DrawTimeDistance(painter, plots, *spread, plot);
                             if (const std::optional<DelqaResult> result = ReadZPlot(zplot)) {
                                 printer.newPage();
                                 DrawDepthPlot(painter, plots, *result, 1);
                                 printer.newPage();
                                 DrawDepthPlot(painter, plots, *result, 2);
                             }
                             if (thermal) {
                                 printer.newPage();
                                 painter.drawLine(0, 0, 0, wide ? 400 : 300);
                             }
                             painter.end();
                         },
                         {}, {});
}
