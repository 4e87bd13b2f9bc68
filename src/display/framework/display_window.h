#pragma once

#include "display/framework/shared_picture.h"
#include "display/framework/window_messages.h"
#include "network/acquisition/delivery/window_mailboxes.h"
#include "platform/mailbox.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

class DisplayView;
class QPainter;

// A display window's own thread: it takes records, settings and commands, processes and draws into an image, and hands
// the finished picture to its view. A busy GUI thread therefore delays no shot, and the GUI never waits for a drawing.
// The windows of every kind derive from it and fill in the four handlers, which all run on that thread.
class DisplayWindow {
public:
    DisplayWindow(DisplayView& view, std::string name);
    DisplayWindow(const DisplayWindow&) = delete;
    DisplayWindow& operator=(const DisplayWindow&) = delete;
    // The derived window calls Stop() in its own destructor.
    virtual ~DisplayWindow();

    // Before Start: the acquisition's records for this window, and the commands that reach it by its kind. The thread
    // opens both mailboxes with its own and closes them when it ends, so a window that has gone holds no record.
    void TakeRecordsFrom(Mailbox<RecordNotice>& records) { m_records = &records; }
    void TakeCommandsFrom(Mailbox<DisplayCommand>& commands) { m_commands = &commands; }

    void Start();
    // Ends the thread after the message in hand; what is queued is released. The window's prints are ended first.
    void Stop();
    bool IsRunning() const { return m_thread.joinable(); }

    // Any thread. False, or nothing, once the window has stopped.
    bool Post(WindowMessage message) { return m_mailbox.Post(std::move(message)); }
    std::optional<int> Send(WindowMessage message) { return m_mailbox.Send(std::move(message)); }

    const std::string& Name() const { return m_name; }
    // How many pictures the thread has drawn; for tests and the benchmark.
    int RenderCount() const { return m_renders.load(); }

protected:
    virtual int OnNewRecord(WindowMsg::NewRecord& message) = 0;
    virtual int OnCommand(DisplayCommand& command) = 0;
    // Draws into a white picture of the view's size. False leaves it white.
    virtual bool Paint(QPainter& painter, const QRect& rect) = 0;
    // The read-out at a point of the view, or "" for none.
    virtual std::string ReadoutAt(QPoint) { return {}; }
    // On the window's thread, before it ends: prints are cancelled and joined here.
    virtual void OnStopping() {}
    // The view could not be seen and can now, or the other way round. A window whose pictures keep coming without a
    // record, such as the noise monitor, draws nothing while it cannot be seen and catches up here.
    virtual void OnShown(bool) {}
    // A window that takes messages of its own kind opens their mailbox here, on its thread, and closes it in the
    // other, which may run on any thread and more than once.
    virtual void OpenOwnMailboxes() {}
    virtual void CloseOwnMailboxes() {}

    // Window thread: the picture is drawn again once the messages in hand are done.
    void Invalidate();
    // Window thread: tells the view that only the parts `region` of the kept picture changed since it showed it whole,
    // so that the view repaints those parts alone, together, straight from it.
    void ShowParts(std::shared_ptr<SharedPicture> picture, const QRegion& region);
    bool IsShown() const { return m_shown; }
    DisplayView& View() const { return m_view; }
    // The printing commands of a window that prints its picture: Print runs `print` and draws again, SetUpPrinter
    // asks for the printer on the GUI thread. Nothing for any other command.
    std::optional<int> OnPrintingCommand(const DisplayCommand& command, const std::function<int()>& print);
    QSize ViewSize() const { return m_size; }
    double PixelRatio() const { return m_pixelRatio; }

private:
    int Handle(WindowMessage& message);
    void CloseMailboxes();
    void Render();

    DisplayView& m_view;
    const std::string m_name;
    Mailbox<WindowMessage> m_mailbox;
    Mailbox<RecordNotice>* m_records = nullptr;
    Mailbox<DisplayCommand>* m_commands = nullptr;
    std::jthread m_thread;
    QSize m_size;
    double m_pixelRatio = 1.0;
    bool m_renderPending = false;
    bool m_shown = true;
    std::atomic<int> m_renders = 0;
};
