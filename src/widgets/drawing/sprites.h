#pragma once

#include "widgets/drawing/saved_screen_area.h"

#include <QColor>
#include <filesystem>

class CDrawingObject {
public:
    virtual ~CDrawingObject() = default;

    virtual void Draw(QImage& picture, int x, int y) = 0;
    void SetScale(double factor) { m_scale = factor; }

    QRect CurrentRect() const { return m_current; }
    QRect PreviousRect() const { return m_previous; }

protected:
    QRect m_current;
    QRect m_previous;
    double m_scale = 1.0;
};

// An image that is drawn opaque, at a scale.
class CBitmapObject : public CDrawingObject {
public:
    // The program's own images are drawn in code. Neither load replaces an image that is already there.
    virtual bool LoadFromResource(const QImage& image);
    bool LoadFromFile(const std::filesystem::path& file);
    virtual void Unload();
    bool IsLoaded() const { return !m_image.isNull(); }

    void Draw(QImage& picture, int x, int y) override;

    // The size at the scale, which never shrinks an image to a speck.
    QSize DrawnSize() const;

protected:
    void PlaceAt(int x, int y);

    QImage m_image;
};

// A sprite: an image whose key colour is transparent, and which remembers what it covers.
class CBitmapObjectEx : public CBitmapObject {
public:
    // Mixes into the sprite, by `alpha` of 255, a fill colour or else the drawing under it.
    struct Blend {
        int alpha;
        std::optional<QColor> fill;
    };

    // White unless set before the load.
    void SetKeyColor(QColor color) { m_keyColor = color; }

    bool LoadFromResource(const QImage& image) override;
    void Unload() override;

    // Both first put back what the sprite covered, unless that has been forgotten.
    void DrawTransparent(QImage& picture, int x, int y, const Blend& blend = {});
    void MoveTo(QImage& picture, int x, int y, const Blend& blend = {});

    // False when nothing is saved.
    bool RestoreBackground(QImage& picture);
    void ForgetBackground();

private:
    void CreateMask();

    QColor m_keyColor = Qt::white;
    QImage m_masked;
    CSavedScreenArea m_background;
};
