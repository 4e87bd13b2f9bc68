#include "diagnostics/bounce_test/bounce_test_window.h"

#include "core/files/archive_files.h"
#include "model/record/seis_data.h"
#include "platform/drives.h"

#include <QPainter>

#include <fstream>

namespace {

constexpr int kCsvFilesKept = 9999;

} // namespace

BounceTestWindow::BounceTestWindow(DisplayView& view, Links links)
    : DisplayWindow(view, "BounceTest"), m_links(std::move(links)),
      m_plot(m_links.channels, m_links.options, m_links.fitLine)
{}

BounceTestWindow::~BounceTestWindow()
{
    Stop();
}

void BounceTestWindow::OpenOwnMailboxes()
{
    m_visits.Open([this](PlotVisit& visit) {
        visit.visit(m_plot);
        Invalidate();
        return 1;
    });
}

void BounceTestWindow::CloseOwnMailboxes()
{
    m_visits.Close();
}

bool BounceTestWindow::Visit(const std::function<void(CPlotLineRudTest&)>& visit)
{
    return m_visits.Send(PlotVisit{visit}).has_value();
}

std::vector<std::string> BounceTestWindow::ReportLines()
{
    std::vector<std::string> lines;
    Visit([&](CPlotLineRudTest& plot) {
        if (plot.HasResults())
            lines = plot.ReportLines();
    });
    return lines;
}

int BounceTestWindow::OnNewRecord(WindowMsg::NewRecord& message)
{
    // The previous record goes back to the pool here: the window holds only what it fits.
    m_record = std::move(message.record);
    if (m_record && m_plot.ProcessTestRecord(*m_record, m_links.proceed)) {
        m_hasResults = m_plot.HasResults();
        if (m_links.recorded)
            m_links.recorded(m_plot);
        Invalidate();
    }
    if (m_links.processed)
        m_links.processed();
    return 0;
}

int BounceTestWindow::OnCommand(DisplayCommand& command)
{
    if (const auto* scroll = std::get_if<DisplayCmd::ScrollTraces>(&command)) {
        using To = DisplayCmd::ScrollTraces::To;
        m_plot.MoveCursor(scroll->to == To::Back ? -1 : scroll->to == To::Forward ? 1 : 0);
        Invalidate();
        return 1;
    }
    if (std::holds_alternative<DisplayCmd::Redraw>(command)) {
        Invalidate();
        return 1;
    }
    return 0;
}

bool BounceTestWindow::Paint(QPainter& painter, const QRect& rect)
{
    return m_plot.Draw(painter, rect);
}

std::vector<BounceStatRow> BounceWindowStats::Rows()
{
    std::vector<BounceStatRow> rows;
    m_window.Visit([&](CPlotLineRudTest& plot) { rows = BounceStatRowsOf(plot); });
    return rows;
}

void BounceWindowStats::SortRows(int key, int counter)
{
    m_window.Visit([&](CPlotLineRudTest& plot) { plot.SortRows(key, counter); });
}

bool BounceWindowStats::WriteReport(std::ostream& out)
{
    bool written = false;
    m_window.Visit([&](CPlotLineRudTest& plot) {
        plot.WriteReport(out);
        written = static_cast<bool>(out);
    });
    return written;
}

bool WriteGeophoneCsv(const CPlotLineRudTest& plot, std::string& stored)
{
    if (stored.empty())
        stored = MakeArchiveFileName("InteractiveTest", "QV_Geophone_", "csv", kCsvFilesKept);
    std::ofstream out(ResolvePath(stored), std::ios::trunc);
    return out && plot.WriteCsvReport(out) && out.flush();
}
