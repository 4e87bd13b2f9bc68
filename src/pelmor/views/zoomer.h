#pragma once

#include "pelmor/graphs/graph.h"

class QPushButton;

// The row of zoom buttons of a graph.
class Zoomer : public QWidget {
public:
    explicit Zoomer(Graph& graph);

private:
    void Choose(Graph::ZoomMode mode);

    Graph& m_graph;
    Graph::ZoomMode m_mode = Graph::ZoomMode::None;
    QPushButton* m_zoomIn;
    QPushButton* m_zoomOut;
};
