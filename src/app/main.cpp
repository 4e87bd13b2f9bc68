#include "app/controller_app.h"
#include "core/operator/messages.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "widgets/application_look.h"
#include "widgets/message_dialog.h"

#include <QApplication>
#include <QThread>
#include <cstdio>
#include <cstdlib>

namespace {

// Qt would end the program with a message of its own; the observer learns plainly what is missing.
bool HasDisplay()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return (platform && *platform) || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char** argv)
{
    ShareHeapsAmongThreads();
    if (!HasDisplay()) {
        std::fputs("QV needs a display: there is none (DISPLAY is not set). Start it from a desktop session.\n",
                   stderr);
        return 1;
    }
    UseOnlyTheDesktopsSessionBus();
    QApplication application(argc, argv);
    SetUpApplicationLook();
    // Before the main frame exists, and after it has gone, a message still reaches the operator.
    SetFramelessBox([](const std::string& text, BoxStyle style) {
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
            std::fputs((text + '\n').c_str(), stderr);
            return BoxAnswer::None;
        }
        return ShowMessage(nullptr, text, style);
    });

    ControllerApp controller(CMyCommandLineInfo(std::span<const char* const>(argv + 1, argv + argc)));
    if (controller.Start())
        QApplication::exec();
    return controller.Exit();
}
