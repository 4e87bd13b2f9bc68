#include "platform/mailbox.h"
#include "support/harness/test_home.h"

#include <QApplication>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform remarks on every window that it has no window manager to talk to; a test needs no desktop
    // session either.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (!text.startsWith("This plugin does not support") && !text.contains("XDG_RUNTIME_DIR"))
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    const QApplication application(argc, argv);
    ServeMessagesInEventLoop();
    return RunTests(argc, argv);
}
