#pragma once

#include "pelmor/graphs/cell_graph.h"

// The colour bar of a cell graph with its range, below the tick spacings of the two axes.
class CellGraphLegendCanvas : public QWidget {
public:
    explicit CellGraphLegendCanvas(const CellGraph& graph) : m_graph(graph) {}

    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance("00000.00") + 60, 150}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override { mouseMoveEvent(event); }
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent*) override;

    void DrawCentred(QPainter& painter, int x, int baseline, const QString& text) const;
    void DrawScaleMarks(QPainter& painter) const;

    const CellGraph& m_graph;
    std::optional<QPoint> m_click;
};
