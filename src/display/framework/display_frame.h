#pragma once

#include <QMdiSubWindow>
#include <memory>
#include <string>

class DisplayView;
class DisplayWindow;

// A display window's frame inside the main window's MDI area. The observer can only minimise it: closing is for the
// survey, which allows it first. Ending the frame stores its place and ends the window's thread before the view goes.
class DisplayFrame : public QMdiSubWindow {
public:
    DisplayFrame(std::string placementName, const std::string& title, QWidget* parent = nullptr);
    ~DisplayFrame() override;

    // Takes the view and the window and starts the window's thread.
    void SetContent(DisplayView* view, std::unique_ptr<DisplayWindow> window);
    DisplayWindow* Window() const { return m_window.get(); }
    DisplayView* View() const { return m_view; }
    const std::string& PlacementName() const { return m_placementName; }

    // Restores the stored place; false when there is none that meets a screen.
    bool RestorePlacement();
    void StorePlacement();
    void AllowClosing() { m_closingAllowed = true; }
    // Stores the place and ends the window. The frame may be deleted afterwards.
    void End();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    const std::string m_placementName;
    DisplayView* m_view = nullptr;
    std::unique_ptr<DisplayWindow> m_window;
    bool m_closingAllowed = false;
    bool m_ended = false;
};
