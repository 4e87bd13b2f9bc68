#pragma once

// The spread display: the shot, the flags, the channels, the units with their batteries and links, the PC and the
// noise-suppression threshold graph along the line. The operator drags the shot, the PC and the curve, selects
// channels, and opens a context menu on every element; the menus' commands go to the frame, which reads what was
// right-clicked from Context().

#include "geometry/spread/drawing/spread_renderer.h"
#include "geometry/spread/spread_context.h"
#include "geometry/spread/spread_document.h"
#include "geometry/spread/spread_menus.h"
#include "widgets/drawing/bitmap_draw.h"

#include <QWidget>
#include <functional>
#include <optional>

class QRubberBand;

// What the display asks of the bar that holds it.
struct SpreadBarLink {
    std::function<double()> zoom;                  // the factor in force
    std::function<void(double fraction)> scrollTo; // moves the scroll bar, which scrolls the display
    std::function<void(int steps)> scrollBy;       // by lines, or by pages of ten when beyond one line
    std::function<void(int height)> wantHeight;    // the display's drawing needs this height
    std::function<int()> heightLimit;              // the most height that the frame can give the display
};

class CGeometryStatic : public QWidget {
public:
    // The timer ticks this often while something moves or blinks, and watches for new battery readings and findings
    // at the slower rate while the spread stands still.
    static constexpr int kTimerPeriodMs = 50;
    static constexpr int kStillPeriodMs = 500;

    CGeometryStatic(SpreadDocument& document, SpreadBarLink bar, QWidget* parent = nullptr);

    // The next paint draws everything again.
    void Redraw();
    void ComputeLayout() { Redraw(); }
    void SetZoom(double factor);
    void ScrollTo(int position, int range);
    void SelectNextShotSymbol();
    void SelectNextPCSymbol();
    void SelectNextTaperGainSymbol();
    void ClearGeophoneSelection();

    // Nothing is drawn before the system is ready.
    void SetSystemReady(bool ready);
    bool IsSystemReady() const { return m_ready; }

    // The refresh timer: it scrolls, walks the figure and makes faults blink, while the bar is shown.
    void StartTimer();
    void StopTimer();
    bool IsTimerRunning() const { return m_timer != 0; }
    // The period in force: kTimerPeriodMs while something moves, kStillPeriodMs while nothing does.
    int TimerPeriodMs() const { return m_timerPeriod; }

    bool& ShotPlacementMode() { return m_placeShot; }
    bool& PCPlacementMode() { return m_placePC; }
    SpreadContext& Context() { return m_context; }
    // The height that the last drawing needed.
    int LayoutHeight() const { return m_wantedHeight; }

    // For tests and the bar: the renderer after the last drawing.
    const SpreadRenderer& Renderer() const { return m_renderer; }
    // The menu that a right click at the point opens, after storing what it acts on.
    SpreadMenu MenuAt(QPoint point);
    // One tick of the timer.
    void Tick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Drag { None, Shot, PC, Threshold };
    enum class Zone { None, Left, Right };

    struct Scene;
    bool CanDraw();
    // Draws everything again into the picture; false when there is nothing to draw.
    bool DrawPicture();
    void BeginDrag(Drag drag, QPoint press, const QRect& rect);
    void MoveDrag(QPoint point);
    void EndDrag(bool commit);
    double DragPosition() const;
    void ShowTip(QPoint point);
    void HideTip();
    void SelectInRect(const QRect& rect, bool toggle);
    bool ToggleAt(QPoint point);
    bool IsLive();
    void UpdateZone(QPoint point, Qt::KeyboardModifiers keys, Qt::MouseButtons buttons);
    void RunMenu(SpreadMenu menu, QPoint global);
    // Runs a started timer at the given period.
    void SetTimerPeriod(int ms);

    SpreadDocument& m_document;
    SpreadBarLink m_bar;
    SpreadRenderer m_renderer;
    CBitmapDraw m_buffer;
    SpreadContext m_context;
    bool m_ready = false;
    bool m_resourcesCreated = false;
    int m_timer = 0;
    int m_timerPeriod = kTimerPeriodMs;
    int m_wantedHeight = 0;
    QSize m_drawnSize;

    bool m_placeShot = false;
    bool m_placePC = false;
    bool m_inPress = false;

    Drag m_drag = Drag::None;
    QPoint m_dragPress;
    QRect m_dragStart;
    QPoint m_dragNow;
    QImage m_cleanPicture;
    double m_dragVisibleStart = 0;
    double m_dragVisibleEnd = 0;
    std::optional<ThresholdPoint> m_dragPoint;

    QRubberBand* m_band = nullptr;
    QPoint m_bandOrigin;
    bool m_bandToggles = false;

    Zone m_zone = Zone::None;
    bool m_buttonDown = false;
    bool m_firstStep = false;
    bool m_fast = false;
    int m_scrollDelay = 6;
    int m_animationDelay = 3;
    std::optional<QPoint> m_tipPoint;
};
