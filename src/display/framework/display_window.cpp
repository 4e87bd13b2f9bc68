#include "display/framework/display_window.h"

#include "display/framework/display_view.h"
#include "platform/process.h"

#include <QPainter>
#include <QRegion>
#include <utility>

DisplayWindow::DisplayWindow(DisplayView& view, std::string name) : m_view(view), m_name(std::move(name)) {}

DisplayWindow::~DisplayWindow() = default;

void DisplayWindow::Start()
{
    if (m_thread.joinable())
        return;
    m_thread = StartServingThread(
        [this] {
            SetUpThread(m_name + " window");
            m_mailbox.Open([this](WindowMessage& message) { return Handle(message); });
            if (m_records)
                m_records->Open([this](RecordNotice& notice) {
                    WindowMsg::NewRecord record{std::move(notice.record), notice.fileNumber};
                    return OnNewRecord(record);
                });
            if (m_commands)
                m_commands->Open([this](DisplayCommand& command) { return OnCommand(command); });
            OpenOwnMailboxes();
        },
        [this] {
            CloseMailboxes();
            OnStopping();
        });
}

void DisplayWindow::Stop()
{
    if (!m_thread.joinable())
        return;
    m_thread.request_stop();
    m_thread.join();
    CloseMailboxes();
}

void DisplayWindow::CloseMailboxes()
{
    if (m_records)
        m_records->Close();
    if (m_commands)
        m_commands->Close();
    CloseOwnMailboxes();
    m_mailbox.Close();
}

void DisplayWindow::Invalidate()
{
    if (m_renderPending)
        return;
    m_renderPending = true;
    m_mailbox.Post(WindowMsg::Render{});
}

void DisplayWindow::ShowParts(std::shared_ptr<SharedPicture> picture, const QRegion& region)
{
    if (region.isEmpty())
        return;
    ++m_renders;
    m_view.ShowPictureParts(std::move(picture), region);
}

std::optional<int> DisplayWindow::OnPrintingCommand(const DisplayCommand& command, const std::function<int()>& print)
{
    if (std::holds_alternative<DisplayCmd::Print>(command)) {
        const int result = print();
        Invalidate();
        return result;
    }
    if (std::holds_alternative<DisplayCmd::SetUpPrinter>(command)) {
        // The set-up dialog belongs to the GUI thread; this thread goes on drawing.
        View().AskPrinterSetup();
        return 0;
    }
    return std::nullopt;
}

int DisplayWindow::Handle(WindowMessage& message)
{
    return std::visit(Overloaded{
                          [&](WindowMsg::NewRecord& record) { return OnNewRecord(record); },
                          [&](WindowMsg::Command& command) { return OnCommand(command.command); },
                          [&](WindowMsg::Resized& resized) {
                              m_size = resized.size;
                              m_pixelRatio = resized.pixelRatio;
                              Invalidate();
                              return 0;
                          },
                          [&](WindowMsg::PointerMoved& moved) {
                              m_view.ShowReadout(moved.at, ReadoutAt(moved.at));
                              return 0;
                          },
                          [&](WindowMsg::PointerLeft&) {
                              m_view.ShowReadout({-1, -1}, {});
                              return 0;
                          },
                          [&](WindowMsg::Shown& shown) {
                              if (std::exchange(m_shown, shown.shown) != shown.shown)
                                  OnShown(shown.shown);
                              return 0;
                          },
                          [&](WindowMsg::Render&) {
                              m_renderPending = false;
                              Render();
                              return 0;
                          },
                      },
                      message);
}

void DisplayWindow::Render()
{
    if (m_size.isEmpty())
        return;
    // Drawn at the screen's own resolution, so that traces and labels stay crisp at twice the scale.
    QImage picture((QSizeF(m_size) * m_pixelRatio).toSize(), QImage::Format_RGB32);
    picture.setDevicePixelRatio(m_pixelRatio);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        Paint(painter, QRect(QPoint(0, 0), m_size));
    }
    ++m_renders;
    m_view.ShowPicture(std::move(picture));
}
