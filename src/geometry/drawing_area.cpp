#include "geometry/drawing_area.h"

#include <QPainter>

DrawingArea::DrawingArea(Renderer renderer, QSize minimum) : m_renderer(std::move(renderer))
{
    setMinimumSize(minimum);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DrawingArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_renderer(painter, rect());
}
