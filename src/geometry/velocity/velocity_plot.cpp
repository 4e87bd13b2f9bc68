#include "geometry/velocity/velocity_plot.h"

#include "geometry/velocity/velocity_function_dlg.h"
#include "widgets/message_dialog.h"
#include "widgets/wait_cursor.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

int UsedPoints(const VelocityFunction& function)
{
    return static_cast<int>(std::ranges::find_if(function, [](VelocityPoint p) { return !(p.Velocity > 0); }) -
                            function.begin());
}

bool AddFunctionPoint(VelocityFunction& function, VelocityPoint point)
{
    const int used = UsedPoints(function);
    if (used >= kVelocityPoints)
        return false;
    int at = used;
    if (used > 0 && point.VelocityTime < function[0].VelocityTime)
        at = 0;
    else
        for (int i = 0; i + 1 < used; ++i)
            if (point.VelocityTime >= function[i].VelocityTime && point.VelocityTime < function[i + 1].VelocityTime) {
                at = i + 1;
                break;
            }
    std::shift_right(function.begin() + at, function.end(), 1);
    function[at] = point;
    return true;
}

void DeleteFunctionPoint(VelocityFunction& function, int index)
{
    if (index < 0 || index >= kVelocityPoints)
        return;
    std::shift_left(function.begin() + index, function.end(), 1);
    function.back() = {0, 0};
}

void SortFunctionPoints(VelocityFunction& function)
{
    std::stable_sort(function.begin(), function.begin() + UsedPoints(function),
                     [](VelocityPoint a, VelocityPoint b) { return a.VelocityTime < b.VelocityTime; });
}

CVelocityPlot::CVelocityPlot(QWidget* parent) : QWidget(parent)
{
    // The paint covers the whole plot.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(720, 460);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::ClickFocus);
}

CVelocityPlot::~CVelocityPlot() = default;

void CVelocityPlot::SetPlotSources(const Sources& sources)
{
    m_sources = sources;
    m_renderer.Init(sources.settings);
    Refresh(true, true);
}

void CVelocityPlot::Refresh(bool redraw, bool recompute)
{
    if (redraw || recompute)
        m_bGatherValid = false;
    if (recompute)
        m_bRecompute = true;
    update();
}

void CVelocityPlot::Recompute()
{
    m_bRecompute = false;
    if (!m_sources.shot || !m_sources.gather)
        return;
    const WaitCursor waiting;
    const VelocityRange range = m_sources.range();
    ComputeConstantVelocityStacks(*m_sources.shot, *m_sources.gather, range, m_sources.moveout());
    m_renderer.SetVelocityRange(range.start, range.increment);
    m_renderer.Param().NoteDataChanged();
    m_bGatherValid = false;
}

void CVelocityPlot::DrawGather()
{
    const qreal ratio = devicePixelRatioF();
    m_gather = QImage(size() * ratio, QImage::Format_RGB32);
    m_gather.setDevicePixelRatio(ratio);
    m_gather.fill(Qt::white);
    if (m_sources.gather) {
        QPainter painter(&m_gather);
        m_renderer.Paint(painter, rect(), *m_sources.gather, m_agcWork);
    }
    m_bGatherValid = true;
}

void CVelocityPlot::paintEvent(QPaintEvent*)
{
    if (m_bRecompute)
        Recompute();
    if (!m_bGatherValid || m_gather.deviceIndependentSize().toSize() != size())
        DrawGather();
    QPainter painter(this);
    painter.drawImage(0, 0, m_gather);
    if (m_sources.gather)
        m_renderer.PaintVelocityFunction(painter, *m_sources.gather);
}

std::optional<VelocityPoint> CVelocityPlot::PointAt(QPoint position) const
{
    const auto trace = m_renderer.PixelXToTracePos(position.x());
    const auto fraction = m_renderer.PixelYToTimeFrac(position.y());
    if (!trace || !fraction || !m_sources.gather)
        return std::nullopt;
    const VelocityRange range = m_sources.range();
    const CSeisData& gather = *m_sources.gather;
    const auto lock = gather.Lock();
    // The sample position counts from the start of the shown window, which may lie after the record's start.
    const double sample = *fraction + m_renderer.GetLayout().firstSample;
    const double time = sample * gather.GetSampleIntervalNs() / 1e9 + gather.m_nDelayMs / 1e3;
    return VelocityPoint{static_cast<float>(time), range.increment * *trace + range.start};
}

void CVelocityPlot::contextMenuEvent(QContextMenuEvent* event)
{
    const auto point = PointAt(event->pos());
    if (!point)
        return;
    m_Clicked = *point;
    m_nPointUnderMouse = m_renderer.HitTestFunctionPoint(event->pos());
    delete m_menu;
    m_menu = new QMenu(this);
    m_menu->setObjectName("velocityTable");
    m_menu->setTitle("Velocity Table");
    m_menu->addAction("&Add", this, &CVelocityPlot::AddPoint);
    if (m_nPointUnderMouse >= 0)
        m_menu->addAction("&Delete", this, &CVelocityPlot::DeletePoint);
    m_menu->addAction("&Edit", this, &CVelocityPlot::EditTable);
    m_menu->popup(event->globalPos());
}

void CVelocityPlot::AddPoint()
{
    if (!m_sources.gather)
        return;
    bool added = false;
    {
        const auto lock = m_sources.gather->Lock();
        added = AddFunctionPoint(m_sources.gather->m_VelocityFunction, m_Clicked);
    }
    if (!added)
        ShowMessage(this, "VELOCITY FUNCTION POINTS EXCEED MAXIMUM ALLOWED NUMBER - DELETE ONE OR MORE POINT BEFORE "
                          "ADDING ANOTHER ONE");
    FunctionChanged();
}

void CVelocityPlot::DeletePoint()
{
    if (!m_sources.gather)
        return;
    {
        const auto lock = m_sources.gather->Lock();
        DeleteFunctionPoint(m_sources.gather->m_VelocityFunction, m_nPointUnderMouse);
    }
    m_nPointUnderMouse = -1;
    FunctionChanged();
}

void CVelocityPlot::EditTable()
{
    if (!m_sources.gather)
        return;
    VelocityFunction function;
    {
        const auto lock = m_sources.gather->Lock();
        function = m_sources.gather->m_VelocityFunction;
    }
    CVelocityFunctionDlg dialog(function, this);
    if (!dialog.DoModal())
        return;
    {
        const auto lock = m_sources.gather->Lock();
        m_sources.gather->m_VelocityFunction = function;
    }
    FunctionChanged();
}

void CVelocityPlot::ChangeGain(int stepDb)
{
    m_renderer.EditGain(true, 0, stepDb);
    Refresh(true, false);
}

void CVelocityPlot::FunctionChanged()
{
    update();
}

void CVelocityPlot::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_nPointUnderMouse = m_renderer.HitTestFunctionPoint(event->position().toPoint());
    m_bDragging = m_nPointUnderMouse >= 0;
    m_LastDragPosition = event->position().toPoint();
}

void CVelocityPlot::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    if (!m_bDragging || position == m_LastDragPosition || !m_sources.gather)
        return;
    const auto point = PointAt(position);
    if (!point)
        return;
    m_LastDragPosition = position;
    {
        const auto lock = m_sources.gather->Lock();
        m_sources.gather->m_VelocityFunction[static_cast<std::size_t>(m_nPointUnderMouse)] = *point;
    }
    FunctionChanged();
}

void CVelocityPlot::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_bDragging)
        return QWidget::mouseReleaseEvent(event);
    m_bDragging = false;
    if (m_sources.gather) {
        const auto lock = m_sources.gather->Lock();
        SortFunctionPoints(m_sources.gather->m_VelocityFunction);
    }
    FunctionChanged();
}
