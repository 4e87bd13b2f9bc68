#include "geometry/spread/geometry_static.h"

#include "model/config/init_info.h"
#include "model/params/params.h"
#include "model/record/seis_data.h"
#include "platform/qt_text.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QRubberBand>
#include <climits>
#include <cmath>
#include <fmt/printf.h>

namespace {

constexpr const char* kShotRefusal = "CANNOT CHANGE SHOT LOCATION WHILE ACQUIRING OR BUSY";
constexpr const char* kNoiseRefusal = "CANNOT CHANGE SHOT NOISE SUPPRESSION WHILE ACQUIRING OR BUSY";
constexpr int kBelowRuler = 10; // a click this far below a ruler counts as on the row above it

} // namespace

// One drawing's view of the survey, with the current record locked for as long as it lives.
struct CGeometryStatic::Scene {
    explicit Scene(CGeometryStatic& display)
        : record(display.m_document.CurrentRecord()), scene{*display.m_document.Params(),
                                                            display.m_document.Config(),
                                                            display.m_document.Status(),
                                                            record,
                                                            display.m_context,
                                                            display.m_document.IsArmed()}
    {}

    SpreadRecord record;
    SpreadScene scene;
};

CGeometryStatic::CGeometryStatic(SpreadDocument& document, SpreadBarLink bar, QWidget* parent)
    : QWidget(parent), m_document(document), m_bar(std::move(bar))
{
    setObjectName("geometryDisplay");
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumWidth(100);
}

void CGeometryStatic::Redraw()
{
    m_buffer.Invalidate();
    update();
    SetTimerPeriod(kTimerPeriodMs);
}

bool CGeometryStatic::CanDraw()
{
    return m_ready && m_document.Params() && m_document.Config();
}

bool CGeometryStatic::IsLive()
{
    return !m_renderer.Geometry().fromRecord;
}

void CGeometryStatic::SetSystemReady(bool ready)
{
    m_ready = ready;
    Redraw();
}

void CGeometryStatic::StartTimer()
{
    if (!m_timer) {
        m_timerPeriod = kTimerPeriodMs;
        m_timer = startTimer(m_timerPeriod);
    }
}

void CGeometryStatic::StopTimer()
{
    if (m_timer)
        killTimer(m_timer);
    m_timer = 0;
}

void CGeometryStatic::SetTimerPeriod(int ms)
{
    if (ms == m_timerPeriod)
        return;
    m_timerPeriod = ms;
    if (!m_timer)
        return;
    killTimer(m_timer);
    m_timer = startTimer(m_timerPeriod);
    // A still spread is looked at on every slow tick; a moving one walks its figure every fourth fast one.
    m_animationDelay = 0;
}

void CGeometryStatic::SetZoom(double factor)
{
    m_renderer.View().SetZoom(factor);
    Redraw();
}

void CGeometryStatic::ScrollTo(int position, int range)
{
    m_renderer.View().ScrollTo(position, range);
    Redraw();
}

void CGeometryStatic::SelectNextShotSymbol()
{
    if (CParams* p = m_document.Params()) {
        p->m_GeometrySetting.m_iShotType = NextShotType(p->m_GeometrySetting.m_iShotType);
        Redraw();
    }
}

void CGeometryStatic::SelectNextPCSymbol()
{
    if (CParams* p = m_document.Params(); p && IsLive()) {
        p->m_GeometrySetting.m_iPCType = NextPCType(p->m_GeometrySetting.m_iPCType);
        Redraw();
    }
}

void CGeometryStatic::SelectNextTaperGainSymbol()
{
    if (CParams* p = m_document.Params()) {
        p->m_GeometrySetting.m_iTaperGainType = NextTaperGainType(p->m_GeometrySetting.m_iTaperGainType);
        Redraw();
    }
}

void CGeometryStatic::ClearGeophoneSelection()
{
    m_context.ClearSelection();
    Redraw();
}

bool CGeometryStatic::DrawPicture()
{
    bool full = false;
    QImage* picture = m_buffer.BeginDraw(*this, full);
    if (!picture || !CanDraw())
        return false;
    if (!m_resourcesCreated) {
        m_context.ClearSelection();
        m_resourcesCreated = true;
    }
    Scene scene(*this);
    const int limit = m_bar.heightLimit ? m_bar.heightLimit() : INT_MAX;
    m_renderer.Prepare(scene.scene, size(), limit);
    m_renderer.View().SetZoom(m_bar.zoom ? m_bar.zoom() : 1.0);
    picture->fill(Qt::white);
    m_renderer.DrawAll(*picture, scene.scene);
    m_drawnSize = size();
    // The bar is asked for a height only when the drawing needs another one.
    const int wanted = m_renderer.Layout().total;
    if (wanted != m_wantedHeight) {
        m_wantedHeight = wanted;
        if (m_bar.wantHeight)
            m_bar.wantHeight(wanted);
    }
    return true;
}

void CGeometryStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!CanDraw()) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    bool full = false;
    if (m_drag == Drag::None && (m_buffer.BeginDraw(*this, full), full))
        DrawPicture();
    m_buffer.EndDraw(&painter);
}

void CGeometryStatic::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer)
        Tick();
}

void CGeometryStatic::Tick()
{
    if (!isVisible()) {
        StopTimer();
        return;
    }
    if (m_inPress || !CanDraw())
        return;
    // Holding the button in a margin scrolls: a step at the press, the next after six ticks, then one a tick.
    if (!m_buttonDown || m_zone == Zone::None) {
        m_fast = false;
    } else {
        if (m_scrollDelay > 0)
            --m_scrollDelay;
        if (m_firstStep)
            m_scrollDelay = 0;
        if (m_scrollDelay == 0 && m_bar.scrollBy) {
            const int step = m_fast ? 10 : 1;
            m_bar.scrollBy(m_zone == Zone::Left ? -step : step);
            if (m_firstStep) {
                m_firstStep = false;
                m_scrollDelay = 6;
            }
        }
    }
    if (size() != m_drawnSize) {
        Redraw();
        return;
    }
    if (m_animationDelay > 0) {
        --m_animationDelay;
        return;
    }
    m_animationDelay = 3;
    m_renderer.StepAnimation();
    if (m_drag != Drag::None)
        return;
    const SpreadStatus* status = m_document.Status();
    const CGeometrySetting& o = m_document.Params()->m_GeometrySetting;
    // Faults blink on full drawings; one more brings each blinking layer back to its plain look.
    const bool blinking = status && (status->CommunicationFailed() || status->AnyFinding());
    const bool phaseOn =
        (o.m_bDrawNetwork && m_renderer.NetworkPhase()) || (o.m_bDrawBrenlos && m_renderer.UnitPhase());
    if (blinking || phaseOn) {
        Redraw();
        return;
    }
    QImage& picture = m_buffer.Picture();
    if (picture.isNull())
        return;
    // An idle spread with good batteries is left as it is, and only watched for new readings and findings.
    Scene scene(*this);
    if (!m_renderer.BatteriesOrAnimationChanged(scene.scene)) {
        if (!m_buttonDown)
            SetTimerPeriod(kStillPeriodMs);
        return;
    }
    // A new reading may start a battery blinking, which the fast ticks keep going.
    SetTimerPeriod(kTimerPeriodMs);
    const std::optional<QPoint> tip = m_tipPoint;
    HideTip();
    m_renderer.DrawBatteriesAndAnimation(picture, scene.scene);
    if (tip)
        ShowTip(*tip);
    update();
}

void CGeometryStatic::UpdateZone(QPoint point, Qt::KeyboardModifiers keys, Qt::MouseButtons buttons)
{
    const SpreadLayout& l = m_renderer.Layout();
    m_zone = Zone::None;
    const bool zoomed = m_bar.zoom && m_bar.zoom() != 1.0;
    if (zoomed && rect().contains(point)) {
        const int x = point.x();
        if (x > width() - l.rightMargin && x < width() - l.extraRightMargin)
            m_zone = Zone::Right;
        else if (x >= l.labelMargin && x <= l.leftMargin)
            m_zone = Zone::Left;
    }
    m_fast = m_zone != Zone::None && buttons == Qt::LeftButton && keys == Qt::ControlModifier;
    setCursor(m_zone == Zone::None ? Qt::ArrowCursor : (m_zone == Zone::Left ? Qt::SplitHCursor : Qt::SizeHorCursor));
}

void CGeometryStatic::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (m_drag != Drag::None) {
        MoveDrag(point);
        return;
    }
    if (m_band) {
        m_band->setGeometry(QRect(m_bandOrigin, point).normalized());
        return;
    }
    UpdateZone(point, event->modifiers(), event->buttons());
    ShowTip(point);
}

void CGeometryStatic::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    SetTimerPeriod(kTimerPeriodMs);
}

void CGeometryStatic::mousePressEvent(QMouseEvent* event)
{
    SetTimerPeriod(kTimerPeriodMs);
    if (event->button() != Qt::LeftButton || !CanDraw()) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_inPress = true;
    const QPoint point = event->position().toPoint();
    HideTip();
    CParams& p = *m_document.Params();
    const CGeometrySetting& o = p.m_GeometrySetting;
    const bool live = IsLive();
    const SpreadRenderer& r = m_renderer;
    // The elements that can be dragged, in order.
    if (live && o.m_bDrawPC && r.PCRect(r.Geometry().pc).contains(point)) {
        BeginDrag(Drag::PC, point, r.PCRect(r.Geometry().pc));
        return;
    }
    if (live && o.m_bDrawShot && r.ShotRect(r.Geometry().shot).contains(point)) {
        BeginDrag(Drag::Shot, point, r.ShotRect(r.Geometry().shot));
        return;
    }
    if (const auto marker = r.HitThresholdPoint(point)) {
        m_dragPoint = marker;
        BeginDrag(Drag::Threshold, point, QRect(QPoint(marker->marker.x() - 4, marker->marker.y()), QSize(8, 8)));
        return;
    }
    UpdateZone(point, event->modifiers(), event->buttons());
    if (m_zone != Zone::None) {
        m_buttonDown = true;
        m_firstStep = true;
        m_inPress = false;
        Tick();
        return;
    }
    const SpreadLayout& l = r.Layout();
    const bool inColumns = point.x() >= l.labelMargin && point.x() <= width() - l.extraRightMargin;
    if (live && o.m_bDrawPC && m_placePC && inColumns &&
        (r.InPCRow(point.y()) ||
         (o.m_bDrawBottomRuler && point.y() >= l.bottomRuler && point.y() <= l.bottomRuler + kBelowRuler))) {
        p.m_GeometrySetting.m_fPCLocationX = static_cast<float>(r.View().XToPosition(point.x()));
        Redraw();
        m_document.SaveParameterFiles();
        m_inPress = false;
        return;
    }
    if (live && o.m_bDrawShot && m_placeShot && inColumns &&
        (r.InShotRow(point.y()) ||
         (o.m_bDrawTopRuler && point.y() >= l.shotTop && point.y() <= l.shotTop + kBelowRuler))) {
        const double position = r.View().XToPosition(point.x());
        if (m_document.WaitWhileAcquisitionBusy(kShotRefusal))
            m_document.SetShotLocation(static_cast<float>(position));
        Redraw();
        m_inPress = false;
        return;
    }
    const bool control = event->modifiers() == Qt::ControlModifier;
    if (!control && m_context.anySelected) {
        ClearGeophoneSelection();
        if (!o.m_bDrawGeophones) {
            m_inPress = false;
            return;
        }
    }
    if (o.m_bDrawGeophones && live) {
        m_bandOrigin = point;
        m_bandToggles = control;
        m_band = new QRubberBand(QRubberBand::Rectangle, this);
        m_band->setGeometry(QRect(point, QSize()));
        m_band->show();
    }
    m_inPress = false;
}

void CGeometryStatic::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (m_drag != Drag::None) {
        MoveDrag(point);
        EndDrag(true);
        return;
    }
    if (m_band) {
        const QRect band = QRect(m_bandOrigin, point).normalized();
        const bool dragged = (point - m_bandOrigin).manhattanLength() > 2;
        delete m_band;
        m_band = nullptr;
        if (dragged)
            SelectInRect(band, m_bandToggles);
        else if (m_bandToggles)
            ToggleAt(point);
    }
    m_zone = Zone::None;
    m_buttonDown = m_firstStep = m_fast = false;
}

void CGeometryStatic::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_drag != Drag::None) {
        EndDrag(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

void CGeometryStatic::leaveEvent(QEvent*)
{
    HideTip();
}

void CGeometryStatic::SelectInRect(const QRect& band, bool toggle)
{
    bool hit = false;
    const int count = static_cast<int>(m_renderer.Geometry().channels.size());
    for (int c = 0; c < count && c < kMaxChannels; ++c)
        if (m_renderer.ChannelRect(c).intersects(band)) {
            bool& selected = m_context.selected[static_cast<std::size_t>(c)];
            selected = toggle ? !selected : true;
            hit = true;
        }
    m_context.UpdateAnySelected();
    if (hit)
        Redraw();
}

bool CGeometryStatic::ToggleAt(QPoint point)
{
    bool hit = false;
    const int count = static_cast<int>(m_renderer.Geometry().channels.size());
    for (int c = 0; c < count && c < kMaxChannels; ++c)
        if (m_renderer.ChannelRect(c).contains(point)) {
            m_context.selected[static_cast<std::size_t>(c)] = !m_context.selected[static_cast<std::size_t>(c)];
            hit = true;
        }
    m_context.UpdateAnySelected();
    if (hit)
        Redraw();
    return hit;
}

void CGeometryStatic::BeginDrag(Drag drag, QPoint press, const QRect& rect)
{
    m_drag = drag;
    m_dragPress = press;
    m_dragNow = press;
    m_dragStart = rect;
    SpreadRenderer::Layers& layers = m_renderer.LayerFlags();
    if (drag == Drag::Shot)
        layers.trigger = layers.shot = layers.taper = false;
    if (drag == Drag::PC)
        layers.network = layers.pc = false;
    m_buffer.Invalidate();
    DrawPicture();
    layers = {};
    m_cleanPicture = m_buffer.Picture().copy();
    m_dragVisibleStart = m_renderer.View().VisibleStart();
    m_dragVisibleEnd = m_renderer.View().VisibleEnd();
    setCursor(drag == Drag::Threshold ? Qt::UpArrowCursor : Qt::SizeAllCursor);
    MoveDrag(press);
}

double CGeometryStatic::DragPosition() const
{
    const int centre = m_dragStart.center().x() + (m_dragNow.x() - m_dragPress.x());
    return m_renderer.View().XToPosition(centre);
}

void CGeometryStatic::MoveDrag(QPoint point)
{
    m_dragNow = point;
    QImage& picture = m_buffer.Picture();
    picture = m_cleanPicture.copy();
    Scene scene(*this);
    switch (m_drag) {
    case Drag::Shot: m_renderer.DrawShotPreview(picture, scene.scene, DragPosition()); break;
    case Drag::PC: m_renderer.DrawPCPreview(picture, scene.scene, DragPosition()); break;
    case Drag::Threshold: m_renderer.DrawThresholdPreview(picture, scene.scene, point.y() - m_dragPress.y()); break;
    case Drag::None: break;
    }
    update();
}

void CGeometryStatic::EndDrag(bool commit)
{
    const Drag drag = std::exchange(m_drag, Drag::None);
    const bool moved = m_dragNow != m_dragPress;
    setCursor(Qt::ArrowCursor);
    m_inPress = false;
    CParams* p = m_document.Params();
    if (commit && moved && p) {
        const double position = DragPosition();
        if (drag == Drag::Shot) {
            if (m_document.WaitWhileAcquisitionBusy(kShotRefusal))
                m_document.SetShotLocation(static_cast<float>(position));
        } else if (drag == Drag::PC) {
            p->m_GeometrySetting.m_fPCLocationX = static_cast<float>(position);
            m_document.SaveParameterFiles();
        } else if (drag == Drag::Threshold && m_dragPoint) {
            const int top = m_dragStart.top() + (m_dragNow.y() - m_dragPress.y());
            const double newMv = m_renderer.Threshold().YToValue(top);
            const double oldMv = std::pow(10.0, m_dragPoint->value);
            const float percent = p->m_NoiseSuppressionFilter.GetThresholdUserOffsetInPercent();
            if (const std::optional<float> offset = DraggedUserOffset(oldMv, newMv, percent))
                if (m_document.WaitWhileAcquisitionBusy(kNoiseRefusal))
                    m_document.SetNoiseSuppressionOffset(*offset);
        }
        if ((drag == Drag::Shot || drag == Drag::PC) &&
            (position < m_dragVisibleStart || position > m_dragVisibleEnd) && m_bar.scrollTo)
            m_bar.scrollTo(m_renderer.View().FractionOf(position));
    }
    m_dragPoint.reset();
    m_cleanPicture = {};
    Redraw();
}

void CGeometryStatic::mouseDoubleClickEvent(QMouseEvent* event)
{
    CParams* p = m_document.Params();
    if (event->button() != Qt::LeftButton || !p || !CanDraw())
        return;
    const QPoint point = event->position().toPoint();
    CGeometrySetting& o = p->m_GeometrySetting;
    const bool live = IsLive();
    if (live && p->GetGainStyle() == GainStyle::Taper && o.m_bDrawTaperGain && m_renderer.InTaperBox(point)) {
        SelectNextTaperGainSymbol();
    } else if (live && o.m_bDrawFlag && m_renderer.InFlagRow(point.y())) {
        o.m_iFlagType = NextFlagType(o.m_iFlagType);
        Redraw();
    } else if (o.m_bDrawShot && m_renderer.InShotRow(point.y())) {
        SelectNextShotSymbol();
    } else if (live && o.m_bDrawPC && m_renderer.InPCRow(point.y())) {
        SelectNextPCSymbol();
    }
}

SpreadMenu CGeometryStatic::MenuAt(QPoint point)
{
    const CParams& p = *m_document.Params();
    const CGeometrySetting& o = p.m_GeometrySetting;
    if (!IsLive()) {
        if (m_renderer.InGraphBand(point))
            return SpreadMenu::Threshold;
        if (o.m_bDrawShot && m_renderer.InShotRow(point.y()))
            return SpreadMenu::Shot;
        return SpreadMenu::Spread;
    }
    if (o.m_bDrawGeophones && m_context.anySelected)
        return SpreadMenu::Selection;
    if (m_renderer.InGraphBand(point))
        return SpreadMenu::Threshold;
    if (o.m_bDrawGeophones)
        if (const std::optional<int> channel = m_renderer.HitChannel(point)) {
            m_context.channel = *channel;
            return SpreadMenu::Channel;
        }
    if (p.GetGainStyle() == GainStyle::Taper && o.m_bDrawTaperGain && m_renderer.InTaperBox(point))
        return SpreadMenu::Taper;
    if (o.m_bDrawBrenlos)
        if (const std::optional<UnitPlace> unit = m_renderer.HitUnit(point)) {
            m_context.line = unit->line;
            m_context.unit = unit->unit;
            return SpreadMenu::Unit;
        }
    if (o.m_bDrawShot && m_renderer.InShotRow(point.y()))
        return SpreadMenu::Shot;
    if (o.m_bDrawPC && m_renderer.InPCRow(point.y()))
        return SpreadMenu::PC;
    return SpreadMenu::Spread;
}

void CGeometryStatic::contextMenuEvent(QContextMenuEvent* event)
{
    if (!CanDraw() || m_drag != Drag::None)
        return;
    HideTip();
    RunMenu(MenuAt(event->pos()), event->globalPos());
}

void CGeometryStatic::RunMenu(SpreadMenu kind, QPoint global)
{
    const bool extended = m_document.Params()->m_GeometrySetting.m_bUseAdvancedMenu;
    QMenu menu(this);
    menu.setObjectName("spreadMenu");
    const std::function<void(QMenu&, const std::vector<SpreadMenuItem>&)> fill =
        [this, &fill](QMenu& into, const std::vector<SpreadMenuItem>& items) {
            for (const SpreadMenuItem& item : items) {
                if (!item.items.empty()) {
                    fill(*into.addMenu(ToQString(item.text)), item.items);
                    continue;
                }
                if (!item.id) {
                    into.addSeparator();
                    continue;
                }
                const SpreadDocument::CommandState state = m_document.StateOf(*item.id);
                // These two are left out rather than greyed: the graph has nothing to compute, or stays shown.
                if (!state.enabled &&
                    (*item.id == CommandId::ComputeThresholdFunction || *item.id == CommandId::HideThresholdGraph))
                    continue;
                QAction* action = into.addAction(ToQString(item.text));
                action->setEnabled(state.enabled);
                action->setCheckable(state.checked);
                action->setChecked(state.checked);
                action->setData(static_cast<int>(*item.id));
            }
        };
    fill(menu, SpreadMenuItems(kind, extended));
    if (QAction* chosen = menu.exec(global); chosen && chosen->data().isValid())
        m_document.RunCommand(static_cast<CommandId>(chosen->data().toInt()));
}

void CGeometryStatic::ShowTip(QPoint point)
{
    CParams* p = m_document.Params();
    if (!p || !p->m_GeometrySetting.m_bDrawToolTips || !CanDraw())
        return;
    const std::optional<int> channel =
        p->m_GeometrySetting.m_bDrawGeophones ? m_renderer.HitChannel(point) : std::nullopt;
    if (!channel) {
        HideTip();
        return;
    }
    int number = *channel + 1;
    if (!IsLive()) {
        const SpreadRecord record = m_document.CurrentRecord();
        if (const CSeisData* shown = record.GeometryRecord())
            number = shown->GetChannelNumber(*channel);
    }
    const std::string text = fmt::sprintf("Geophone %d at location %g", number,
                                          m_renderer.Geometry().channels[static_cast<std::size_t>(*channel)]);
    m_buffer.DrawCursorTip(this, point.x(), point.y(), text);
    m_tipPoint = point;
    update();
}

void CGeometryStatic::HideTip()
{
    if (!m_tipPoint)
        return;
    m_buffer.DrawCursorTip(this, 0, 0, {}, true);
    m_tipPoint.reset();
    update();
}
