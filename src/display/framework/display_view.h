#pragma once

#include "widgets/drawing/bitmap_draw.h"
#include "widgets/zov_wnd.h"

#include <functional>
#include <string>

class DisplayWindow;
class QProgressDialog;

// The thin part of a display window that lives on the GUI thread: it shows the picture that the window's thread drew,
// passes sizes and pointer moves to it, and shows the read-out and the print progress. It never draws a record.
class DisplayView : public CZovWnd {
public:
    explicit DisplayView(QWidget* parent = nullptr);
    ~DisplayView() override;

    // Until then, and after Detach, the view only shows white.
    void Attach(DisplayWindow& window);
    void Detach();

    // Any thread: queued to the GUI thread.
    void ShowPicture(QImage picture);
    void ShowReadout(QPoint at, std::string text);
    void ShowPrintProgress(std::string caption, std::string text, std::function<void()> cancel);
    void EndPrintProgress();

    // GUI thread. The window's printer set-up dialog; a window that prints overrides it.
    virtual void RunPrinterSetup() {}
    void RemoveReadout();
    const QImage& Picture() { return m_buffer.Picture(); }
    bool IsPrintProgressShown() const { return m_progress != nullptr; }
    // The last read-out's position, or (-1, -1).
    QPoint ReadoutPoint() const { return m_readoutAt; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void OnMouseMove(QMouseEvent& event) override;
    void OnMouseLeave() override;
    void focusOutEvent(QFocusEvent* event) override;
    DisplayWindow* Window() const { return m_window; }

private:
    void SendSize();

    DisplayWindow* m_window = nullptr;
    CBitmapDraw m_buffer;
    QPoint m_readoutAt{-1, -1};
    QProgressDialog* m_progress = nullptr;
    std::function<void()> m_cancelPrint;
};
