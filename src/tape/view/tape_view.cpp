#include "tape/view/tape_view.h"

#include "display/plot/annotation.h"
#include "tape/document/tape_doc.h"

#include <QFontDatabase>
#include <QPainter>
#include <fmt/printf.h>

namespace {

// SEG-D channel numbers reach 9999, and a SEG-2 or SEG-Y file may number its traces up to the 16 bits of a channel.
constexpr int kHighestChannel = 65535;

} // namespace

CTapeView::CTapeView(CTapeDoc& doc, const ViewDefaults& defaults, std::function<bool()> busy, QWidget* parent)
    : QWidget(parent), m_doc(doc), m_busy(std::move(busy))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 150);
    m_plot.Param() = CPlotParam(kHighestChannel);
    m_plot.SetGridInterval(0.0f);
    SetWindow(defaults.window);
    SetAgc(defaults.agc, defaults.agcWindow);
    SetNormalize(defaults.normalize);
    SetOverlap(defaults.overlap);
}

void CTapeView::SetWindow(const ViewWindow& window)
{
    m_window = window;
    m_plot.Disp().SetStyle(window.style);
    m_plot.Disp().SetChannelRange(window.firstChannel, window.lastChannel);
    m_plot.Disp().SetChanged(true);
    update();
}

void CTapeView::SetAgc(bool on, int window)
{
    m_plot.Param().SetAgcWindowSize(window);
    m_plot.Param().SetAgcOn(on);
    m_plot.Param().NoteDataChanged();
    update();
}

void CTapeView::SetNormalize(bool on)
{
    m_plot.Param().SetNormalizeOn(on);
    m_plot.Param().SetGainsDirty(true);
    update();
}

void CTapeView::SetOverlap(int overlap)
{
    m_plot.Param().SetTraceOverlap(overlap);
    m_plot.Disp().SetChanged(true);
    update();
}

void CTapeView::RecordChanged()
{
    m_plot.Param().NoteDataChanged();
    m_plot.Param().SetGainsDirty(true);
    m_plot.Disp().SetChanged(true);
    update();
}

void CTapeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (m_busy && m_busy())
        return;
    Draw(painter, rect(), false);
}

bool CTapeView::Draw(QPainter& painter, const QRect& rect, bool printing)
{
    const auto lock = m_doc.Record().Lock();
    m_laidOut = false;
    const CSeisData& record = m_doc.Record();
    if (!m_doc.HasData() || record.m_nSamples < 1)
        return false;

    CPlotParam& param = m_plot.Param();
    if (param.PrepareForNewRecord(record))
        param.ProcessForDisplay(record, m_agcOutput, nullptr);
    const CSeisData& toDraw = param.SelectDisplayRecord(record, m_agcOutput, nullptr);

    // The window clipped to the record; a window wholly outside it draws nothing.
    const float first = static_cast<float>(record.m_nDelayMs) / 1000.0f;
    const float last = record.GetRecordEndTime();
    const float start = std::max(m_window.startTime, first);
    const float end = std::min(m_window.endTime, last);
    if (start > end)
        return false;
    m_plot.Disp().SetTimeWindow(start, end);
    m_plot.SetPrinting(printing);

    painter.save();
    painter.translate(rect.topLeft());
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(printing ? 8 : 9);
    painter.setFont(font);
    const QFontMetrics metrics = painter.fontMetrics();
    // A page names its file on a line of its own, above the plot's header.
    const int fileLine = printing ? metrics.lineSpacing() : 0;
    if (printing) {
        painter.setPen(Qt::black);
        painter.drawText(QPoint(0, metrics.ascent()),
                         QString::fromStdString(fmt::sprintf("File Number: %4d", record.m_nFileNumber)));
        painter.translate(0, fileLine);
    }
    const QRect local(0, 0, rect.width(), rect.height() - fileLine);
    if (!m_plot.Prepare(toDraw, local, metrics)) {
        painter.restore();
        return false;
    }
    m_laidOut = true;
    param.ComputeNormalizeGains(toDraw, m_plot.Disp(), m_plot.GetLayout().firstTrace);
    m_plot.DrawTraces(painter, toDraw, -1);
    AnnotationContext context;
    context.agc = param.IsAgcOn();
    context.agcWindow = param.GetAgcWindowSize();
    DrawAnnotation(painter, m_plot, record, context);
    painter.restore();
    return true;
}

CTapeView::Shown CTapeView::ShownTraces() const
{
    Shown shown;
    if (!m_laidOut)
        return shown;
    const CCommonPlotTrace::Layout& layout = m_plot.GetLayout();
    const CSeisData& record = m_doc.Record();
    for (int trace = layout.firstTrace; trace < record.m_nChannels && std::ssize(shown.traces) < layout.displayed;
         ++trace) {
        const auto channel = static_cast<unsigned>(record.GetChannelNumber(trace));
        if (m_plot.Disp().IsChannelDisplayed(channel, record.m_ChannelFlags[static_cast<std::size_t>(trace)]))
            shown.traces.push_back(trace);
    }
    shown.firstSample = layout.firstSample;
    shown.samples = layout.windowSamples;
    return shown;
}
