#pragma once

#include <string_view>

class QMdiArea;
class QWidget;

// On at first. While it is off, as after the start of a new survey, placements are stored but not applied.
void SetKeepWindowPositions(bool keep);
bool KeepWindowPositions();

// How the frames inside an area lie over each other, kept by their object names beside the placement of the window
// that holds the area. A restore lays the frames that it names over the others in that order and makes the top one
// that is open the active one; it does nothing while window positions are not kept.
void StoreStackingOrder(std::string_view name, const QMdiArea& area);
void RestoreStackingOrder(std::string_view name, QMdiArea& area);

// Where a window, or a frame inside the main window, was in the last run.
class CWndPlacement {
public:
    void Load(std::string_view name);
    void Save(std::string_view name) const;

    // Sets the place and the state, and leaves the showing to the caller. False, with the window untouched, when the
    // stored rectangle meets no screen.
    bool RestoreWindow(std::string_view name, QWidget& window);
    void StoreWindow(std::string_view name, QWidget& window);

private:
    // As stored.
    enum ShowCommand { kNormal = 1, kMinimized = 2, kMaximized = 3 };

    struct Value;
    static const Value kValues[];

    int m_showCommand = 0;
    int m_flags = 0;
    int m_minX = 0;
    int m_minY = 0;
    int m_maxX = 0;
    int m_maxY = 0;
    int m_left = 0;
    int m_right = 0;
    int m_top = 0;
    int m_bottom = 0;
};
