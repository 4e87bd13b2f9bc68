#include "app/controller_app.h"
#include "widgets/application_look.h"

#include <QApplication>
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
    if (!HasDisplay()) {
        std::fputs("QV needs a display: there is none (DISPLAY is not set). Start it from a desktop session.\n",
                   stderr);
        return 1;
    }
    QApplication application(argc, argv);
    SetUpApplicationLook();

    ControllerApp controller(CMyCommandLineInfo(std::span<const char* const>(argv + 1, argv + argc)));
    if (controller.Start())
        QApplication::exec();
    return controller.Exit();
}
