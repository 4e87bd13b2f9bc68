#pragma once

#include "display/framework/shared_picture.h"
#include "platform/mailbox.h"
#include "widgets/drawing/bitmap_draw.h"
#include "widgets/zov_wnd.h"

#include <QImage>
#include <QRegion>
#include <functional>
#include <memory>
#include <string>
#include <variant>

class DisplayWindow;
class QProgressDialog;

// What the window's threads hand to the view.
namespace ViewMsg {
struct Picture {
    QImage image;
};
// The parts `region` of the window's kept picture changed; they reach the screen together, painted from it.
struct PicturePart {
    std::shared_ptr<SharedPicture> picture;
    QRegion region;
};
struct Readout {
    QPoint at;
    std::string text; // empty: none
};
struct PrintProgress {
    std::string caption;
    std::string text;
    std::function<void()> cancel;
};
struct EndPrintProgress {};
struct PrinterSetup {};
} // namespace ViewMsg

using ViewMessage = std::variant<ViewMsg::Picture, ViewMsg::PicturePart, ViewMsg::Readout, ViewMsg::PrintProgress,
                                 ViewMsg::EndPrintProgress, ViewMsg::PrinterSetup>;

// The thin part of a display window that lives on the GUI thread: it shows the picture that the window's thread drew,
// passes sizes and pointer moves to it, and shows the read-out and the print progress. It never draws a record.
class DisplayView : public CZovWnd {
public:
    explicit DisplayView(QWidget* parent = nullptr);
    ~DisplayView() override;

    // Until then, and after Detach, the view only shows white.
    void Attach(DisplayWindow& window);
    void Detach();

    // Any thread: they go to the GUI thread through the view's mailbox, which the view opens on it.
    void ShowPicture(QImage picture) { m_mailbox.Post(ViewMsg::Picture{std::move(picture)}); }
    void ShowPictureParts(std::shared_ptr<SharedPicture> picture, QRegion region)
    {
        m_mailbox.Post(ViewMsg::PicturePart{std::move(picture), std::move(region)});
    }
    void ShowReadout(QPoint at, std::string text) { m_mailbox.Post(ViewMsg::Readout{at, std::move(text)}); }
    void ShowPrintProgress(std::string caption, std::string text, std::function<void()> cancel)
    {
        m_mailbox.Post(ViewMsg::PrintProgress{std::move(caption), std::move(text), std::move(cancel)});
    }
    void EndPrintProgress() { m_mailbox.Post(ViewMsg::EndPrintProgress{}); }
    void AskPrinterSetup() { m_mailbox.Post(ViewMsg::PrinterSetup{}); }

    // GUI thread. The window's printer set-up dialog; a window that prints overrides it.
    virtual void RunPrinterSetup() {}
    void RemoveReadout();
    // What the view shows, a copy of its own.
    QImage Picture();
    // How many of the window's pictures the view has taken; for tests.
    int PicturesShown() const { return m_picturesShown; }
    bool IsPrintProgressShown() const { return m_progress != nullptr; }
    // The last read-out's position, or (-1, -1).
    QPoint ReadoutPoint() const { return m_readoutAt; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void OnMouseMove(QMouseEvent& event) override;
    void OnMouseLeave() override;
    void focusOutEvent(QFocusEvent* event) override;
    DisplayWindow* Window() const { return m_window; }

private:
    int Handle(ViewMessage& message);
    void SendSize();
    // Hidden, minimized, on a minimized main window or covered whole by other windows: nothing of it is on the screen.
    bool CanBeSeen() const;
    void TellShownIfSeen();
    void ShowParts(ViewMsg::PicturePart& parts);
    // The last picture that came whole, or the kept one that changed after it, as the painter's `draw` sees it.
    template <class Draw>
    void WithShownPicture(Draw&& draw);
    void ClosePrintProgress();

    DisplayWindow* m_window = nullptr;
    CBitmapDraw m_buffer;
    // Set by parts that changed in the window's kept picture, which is newer than the buffer's until the next whole.
    std::shared_ptr<SharedPicture> m_kept;
    QPoint m_readoutAt{-1, -1};
    QProgressDialog* m_progress = nullptr;
    std::function<void()> m_cancelPrint;
    int m_picturesShown = 0;
    bool m_toldHidden = false;
    Mailbox<ViewMessage> m_mailbox;
};
