#pragma once

// The bar at the bottom of the frame that holds the spread display under a strip with its zoom list and scroll bar.
// It docks at the bottom or floats.

#include "core/operator/command_id.h"
#include "geometry/spread/geometry_static.h"

#include <QDockWidget>
#include <functional>

class QComboBox;
class QScrollBar;

class CGeometryToolBarDlg : public QDockWidget {
public:
    static constexpr int kZoomCount = 10;
    static constexpr int kHeightWithoutLayout = 274;

    explicit CGeometryToolBarDlg(SpreadDocument& document, QWidget* parent = nullptr);

    CGeometryStatic& Display() { return *m_display; }
    void RedrawGeometry();
    // Zoom 441 to 450: x1 to x100.
    void ApplyZoomCommand(CommandId id);
    void SetZoomIndex(int index);
    int ZoomIndex() const { return m_zoomIndex; }
    double ZoomFactor() const { return m_zoomFactor; }
    // 0 to 1 of the full extent.
    void SetScrollFraction(double fraction);
    QScrollBar& ScrollBar() { return *m_scroll; }

    void DockAtBottom();
    void Undock();
    // Called when a drawing asks for another height than the one before it, before the frame lays the bar out anew.
    void OnHeightChange(std::function<void()> changing) { m_heightChanging = std::move(changing); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void UpdateZoomFactor();
    void ApplyOptions();
    void ScrollBy(int steps);
    void SetDisplayHeight(int height);
    int HeightLimit() const;

    SpreadDocument& m_document;
    QWidget* m_strip;
    QComboBox* m_zoomList;
    QScrollBar* m_scroll;
    CGeometryStatic* m_display;
    std::function<void()> m_heightChanging;
    bool m_laidOut = false;
    int m_zoomIndex = 0;
    double m_zoomFactor = 1;
};

// The factor of a zoom index; an index outside the list gives nothing.
std::optional<double> ZoomFactorOf(int index);
