#include "pelmor/views/zoomer.h"

#include "pelmor/views/buttons.h"

using Mode = Graph::ZoomMode;

Zoomer::Zoomer(Graph& graph) : m_graph(graph)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins({});
    AddButton(*row, "Zoom Box", [this] { Choose(Mode::Box); });
    AddButton(*row, "Zoom 1:1", [this] {
        Choose(Mode::None);
        m_graph.ResetZoom();
    });
    m_zoomIn = AddButton(*row, "Zoom In", [this] { Choose(m_mode == Mode::In ? Mode::None : Mode::In); });
    m_zoomOut = AddButton(*row, "Zoom Out", [this] { Choose(m_mode == Mode::Out ? Mode::None : Mode::Out); });
}

void Zoomer::Choose(Mode mode)
{
    m_mode = mode;
    m_graph.SetZoomMode(mode);
    m_zoomIn->setText(mode == Mode::In ? "Stop Zooming In" : "Zoom In");
    m_zoomOut->setText(mode == Mode::Out ? "Stop Zooming Out" : "Zoom Out");
}
