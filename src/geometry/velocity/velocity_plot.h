#pragma once

#include "display/plot/nmo_plot.h"
#include "geometry/velocity/velocity_gather.h"
#include "model/record/seis_data.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QMenu;

// The gather of the velocity analysis with its velocity function, which the operator edits with the mouse: a right
// click offers to add a point there, to delete the point under the mouse or to edit the table; a point is dragged with
// the left button. The stacks are computed when asked for, and kept as a picture over which the function is drawn, so
// that editing the function costs no more than drawing it.
class CVelocityPlot : public QWidget {
public:
    // Where the stacks come from and what they are: the analysis's own range, and the survey's moveout settings.
    struct Sources {
        const CSeisData* shot = nullptr;
        CSeisData* gather = nullptr;
        std::function<VelocityRange()> range;
        std::function<NmoSettings()> moveout;
        NmoPlotSettings settings;
    };

    explicit CVelocityPlot(QWidget* parent = nullptr);
    ~CVelocityPlot() override;

    void SetPlotSources(const Sources& sources);
    // `recompute` has the stacks computed again before the next paint; either discards the picture.
    void Refresh(bool redraw, bool recompute);

    // The commands of its context menu and of the dialog's buttons.
    void AddPoint();
    void DeletePoint();
    void EditTable();
    void ChangeGain(int stepDb);

    // The time and velocity of a place in the gather; nothing outside it.
    std::optional<VelocityPoint> PointAt(QPoint position) const;
    CNmoPlot& Renderer() { return m_renderer; }
    // The menu of the last right click, while it is open.
    QMenu* ContextMenu() const { return m_menu; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Recompute();
    void DrawGather();
    // The function changed: the gather stays, the overlay is drawn anew.
    void FunctionChanged();

    Sources m_sources;
    CNmoPlot m_renderer;
    CSeisData m_agcWork;
    QImage m_gather;
    bool m_bGatherValid = false;
    bool m_bRecompute = true;
    int m_nPointUnderMouse = -1;
    bool m_bDragging = false;
    QPoint m_LastDragPosition{-1, -1};
    VelocityPoint m_Clicked;
    QMenu* m_menu = nullptr;
};

// The number of points a function uses: those before the first velocity of 0 or less.
int UsedPoints(const VelocityFunction& function);
// Adds a point in time order; false when all ten are used.
bool AddFunctionPoint(VelocityFunction& function, VelocityPoint point);
void DeleteFunctionPoint(VelocityFunction& function, int index);
// Puts the points in use in time order.
void SortFunctionPoints(VelocityFunction& function);
