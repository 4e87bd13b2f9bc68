#pragma once

#include "pelmor/loading/view_loader.h"

#include <QWidget>

// The values at the four edges of a plot. Either direction may run backwards.
struct Limits {
    double left = 0;
    double right = 1;
    double bottom = 0;
    double top = 1;
};

// What every graph shares: the frame with its axes and caption, the mapping between values and pixels, and the zoom.
class Graph : public QWidget {
public:
    enum class ZoomMode { None, In, Out, Box };

    explicit Graph(const ViewLoader& loader);

    virtual QString Info() const = 0;
    // Takes up the loader's current record, the options and the zoom, and repaints.
    void Respond();
    // Called after each Respond().
    void SetObserver(std::function<void()> observer) { m_observer = std::move(observer); }

    // What a click does.
    void SetZoomMode(ZoomMode mode) { m_zoomMode = mode; }
    void ResetZoom();

    QPoint translate(double x, double y) const;
    // To four decimals.
    QPointF unTranslate(QPoint pixel) const;
    // The values that the ends of the axes stand for.
    Limits AxisValues() const { return m_axisValues; }
    double XTickDist() const;
    double YTickDist() const;

    QSize sizeHint() const override { return {600, 400}; }
    QSize minimumSizeHint() const override { return sizeHint() / 2; }

protected:
    // Sets the limits for the current record, or for none.
    virtual void Update() = 0;
    // The whole of the current record, which a click zooms relative to.
    virtual Limits Extent() const = 0;
    virtual void drawGraph(QPainter& painter) = 0;
    // While a mouse button is held.
    virtual void DrawClickInfo(QPainter& painter, QPoint pixel) = 0;

    // Limits that are equal are moved one unit apart.
    void SetLimits(Limits limits);
    void SetAxisValues(Limits values);
    const std::optional<Limits>& ZoomWindow() const { return m_zoomWindow; }
    QRect DrawingArea() const;
    void drawLine(QPainter& painter, double x1, double y1, double x2, double y2) const;

    const ViewLoader& m_loader;

private:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    void DrawAxes(QPainter& painter, const QRect& area) const;
    void DrawCaption(QPainter& painter, const QRect& area) const;
    void ZoomAround(QPointF centre, double step);

    std::function<void()> m_observer = [] {};
    Limits m_limits;
    Limits m_axisValues;
    int m_labelWidth = 0;

    ZoomMode m_zoomMode = ZoomMode::None;
    double m_zoomFactor = 1;
    std::optional<Limits> m_zoomWindow;
    std::optional<QPoint> m_boxCorner;
    std::optional<QPoint> m_click;
};
