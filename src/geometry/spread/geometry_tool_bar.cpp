#include "geometry/spread/geometry_tool_bar.h"

#include "model/params/params.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QMainWindow>
#include <QScrollBar>
#include <array>

namespace {

constexpr std::array<double, CGeometryToolBarDlg::kZoomCount> kZoomFactors{1, 2, 3, 4, 5, 10, 25, 50, 75, 100};
constexpr int kScrollRange = 100;
constexpr int kBorder = 4;

} // namespace

std::optional<double> ZoomFactorOf(int index)
{
    if (index < 0 || index >= CGeometryToolBarDlg::kZoomCount)
        return std::nullopt;
    return kZoomFactors[static_cast<std::size_t>(index)];
}

CGeometryToolBarDlg::CGeometryToolBarDlg(SpreadDocument& document, QWidget* parent)
    : QDockWidget("Geometry Tool Bar", parent), m_document(document)
{
    setObjectName("geometryToolBar");
    setAllowedAreas(Qt::BottomDockWidgetArea);
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);

    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(kBorder, 0, kBorder, kBorder);
    layout->setSpacing(kBorder);

    m_strip = new QWidget;
    m_strip->setObjectName("geometryStrip");
    m_strip->setAutoFillBackground(true);
    QPalette black = m_strip->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_strip->setPalette(black);
    auto* stripLayout = new QHBoxLayout(m_strip);
    stripLayout->setContentsMargins(kBorder, kBorder, kBorder, 0);
    m_zoomList = new QComboBox;
    m_zoomList->setObjectName("zoom");
    for (const char* text : {"x1", "x2", "x3", "x4", "x5", "x10", "x25", "x50", "x75", "x100"})
        m_zoomList->addItem(text);
    m_zoomList->setToolTip("Zoom");
    m_scroll = new QScrollBar(Qt::Horizontal);
    m_scroll->setObjectName("geometryScroll");
    m_scroll->setToolTip("Scroll along the spread");
    stripLayout->addWidget(m_zoomList);
    stripLayout->addWidget(m_scroll, 1);
    layout->addWidget(m_strip);

    SpreadBarLink link;
    link.zoom = [this] { return m_zoomFactor; };
    link.scrollTo = [this](double fraction) { SetScrollFraction(fraction); };
    link.scrollBy = [this](int steps) { ScrollBy(steps); };
    link.wantHeight = [this](int height) { SetDisplayHeight(height); };
    link.heightLimit = [this] { return HeightLimit(); };
    m_display = new CGeometryStatic(document, std::move(link));
    layout->addWidget(m_display, 1);
    setWidget(body);

    UpdateZoomFactor();
    m_scroll->setValue(m_scroll->maximum() / 2);
    m_display->setFixedHeight(kHeightWithoutLayout - m_strip->sizeHint().height() - 2 * kBorder);

    connect(m_zoomList, &QComboBox::activated, this, [this](int index) { SetZoomIndex(index); });
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int value) { m_display->ScrollTo(value, kScrollRange); });
}

void CGeometryToolBarDlg::UpdateZoomFactor()
{
    if (const std::optional<double> factor = ZoomFactorOf(m_zoomIndex))
        m_zoomFactor = *factor;
    const int page = static_cast<int>(kScrollRange / m_zoomFactor);
    const QSignalBlocker quiet(m_scroll);
    m_scroll->setPageStep(page);
    m_scroll->setSingleStep(1);
    m_scroll->setRange(0, kScrollRange - page);
}

void CGeometryToolBarDlg::SetZoomIndex(int index)
{
    if (!ZoomFactorOf(index))
        return;
    m_zoomIndex = index;
    m_zoomList->setCurrentIndex(index);
    UpdateZoomFactor();
    m_display->SetZoom(m_zoomFactor);
}

void CGeometryToolBarDlg::ApplyZoomCommand(CommandId id)
{
    SetZoomIndex(static_cast<int>(id) - static_cast<int>(CommandId::Zoom1));
}

void CGeometryToolBarDlg::SetScrollFraction(double fraction)
{
    const int position = static_cast<int>(m_scroll->maximum() * std::clamp(fraction, 0.0, 1.0) + 0.5);
    m_scroll->setValue(position);
    m_display->ScrollTo(position, kScrollRange);
}

void CGeometryToolBarDlg::ScrollBy(int steps)
{
    m_scroll->setValue(std::clamp(m_scroll->value() + steps, m_scroll->minimum(), m_scroll->maximum()));
}

void CGeometryToolBarDlg::ApplyOptions()
{
    const CParams* p = m_document.Params();
    if (!p)
        return;
    const CGeometrySetting& o = p->m_GeometrySetting;
    m_zoomList->setVisible(o.m_bDrawZoomListBox);
    m_scroll->setVisible(o.m_bDrawScrollBar);
    m_strip->setVisible(o.m_bDrawZoomListBox || o.m_bDrawScrollBar);
}

void CGeometryToolBarDlg::RedrawGeometry()
{
    ApplyOptions();
    m_display->Redraw();
}

void CGeometryToolBarDlg::SetDisplayHeight(int height)
{
    const int fixed = std::max(height, 10);
    if (fixed == m_display->height())
        return;
    m_display->setFixedHeight(fixed);
    // The first drawing replaces the height that the bar starts with, before the windows have been placed under it.
    const bool first = !m_laidOut;
    m_laidOut = true;
    if (!first && m_heightChanging)
        m_heightChanging();
}

// The bar leaves the data windows at least two fifths of the frame.
int CGeometryToolBarDlg::HeightLimit() const
{
    const QWidget* frame = parentWidget() ? parentWidget()->window() : nullptr;
    const int frameHeight = frame ? frame->height() : 768;
    return std::max(frameHeight * 3 / 5 - m_strip->sizeHint().height() - 2 * kBorder, 120);
}

void CGeometryToolBarDlg::DockAtBottom()
{
    setFloating(false);
    if (auto* frame = qobject_cast<QMainWindow*>(parentWidget()))
        frame->addDockWidget(Qt::BottomDockWidgetArea, this);
}

void CGeometryToolBarDlg::Undock()
{
    DockAtBottom();
    setFloating(true);
    move(0, 0);
}

void CGeometryToolBarDlg::showEvent(QShowEvent* event)
{
    QDockWidget::showEvent(event);
    m_display->StartTimer();
    RedrawGeometry();
}

void CGeometryToolBarDlg::hideEvent(QHideEvent* event)
{
    m_display->StopTimer();
    QDockWidget::hideEvent(event);
}
