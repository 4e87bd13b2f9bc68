#include "platform/mailbox.h"
#include "support/harness/test_home.h"

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// The offscreen screen is 800 x 600 unless told otherwise, which would cap every window below the 1024 x 768 that
// the dialogs are measured against.
class OffscreenScreen {
public:
    OffscreenScreen()
    {
        char name[] = "/tmp/halvorn-screen-XXXXXX.json";
        const int file = mkstemps(name, 5);
        if (file < 0)
            return;
        close(file);
        m_config = name;
        std::ofstream(m_config) << R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": 1024, "height": 768,)"
                                << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + m_config.string()).c_str());
    }
    OffscreenScreen(const OffscreenScreen&) = delete;
    OffscreenScreen& operator=(const OffscreenScreen&) = delete;
    ~OffscreenScreen()
    {
        if (!m_config.empty())
            std::filesystem::remove(m_config);
    }

private:
    std::filesystem::path m_config;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const OffscreenScreen screen;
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
