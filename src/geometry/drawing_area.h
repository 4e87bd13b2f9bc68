#pragma once

#include <QWidget>
#include <functional>

class QPainter;

// A strip of a dialog that a renderer draws, as wide as the dialog allows.
class DrawingArea : public QWidget {
public:
    using Renderer = std::function<void(QPainter&, const QRect&)>;

    DrawingArea(Renderer renderer, QSize minimum);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Renderer m_renderer;
};
