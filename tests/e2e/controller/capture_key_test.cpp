#include "core/files/folders.h"
#include "platform/drives.h"
#include "support/controller/controller_session.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"

#include <QImage>
#include <QRect>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> Captures()
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(ResolvePath(MakeParamsFilePath("Capture")), error))
        if (entry.path().extension() == ".bmp")
            files.push_back(entry.path());
    std::ranges::sort(files);
    return files;
}

// Where the picture lies on the screen, near the given place; nothing when it is not there.
std::optional<QPoint> FindOnScreen(const QImage& screen, const QImage& picture, QPoint near)
{
    constexpr int kReach = 60;
    for (int y = near.y() - kReach; y <= near.y() + kReach; ++y)
        for (int x = near.x() - kReach; x <= near.x() + kReach; ++x)
            if (screen.copy(QRect(QPoint(x, y), picture.size())) == picture)
                return QPoint(x, y);
    return std::nullopt;
}

void PressOver(Desktop& desktop, const QRect& window, const std::string& keys)
{
    desktop.Xdotool({"mousemove", std::to_string(window.center().x()), std::to_string(window.center().y())});
    desktop.Xdotool({"key", keys});
}

} // namespace

TEST(Controller, TheCaptureKeyKeepsTheFrameUnderThePointerAndOpensItInTheViewer)
{
    SimulatedNetwork network("--boards 3 --instant");
    Desktop desktop;
    Controller controller(desktop, network);
    KeptProcess& first = controller.Start();
    controller.CreateSurvey();

    // Another program's window, under the pointer; twice within a second.
    desktop.Start({"xlogo", "-geometry", "300x200+600+420"});
    const QRect logo = desktop.WindowRect("xlogo");
    PressOver(desktop, logo, "ctrl+alt+z");
    PressOver(desktop, logo, "ctrl+alt+z");
    ASSERT_TRUE(Eventually([] { return Captures().size() == 2; })) << Captures().size();

    // The screen's own image shows the pointer, which a capture leaves out.
    desktop.Xdotool({"mousemove", "0", "0"});
    const QImage screen = desktop.Screen().convertToFormat(QImage::Format_RGB32);
    for (const fs::path& file : Captures()) {
        const QImage capture = QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(capture.isNull()) << file;
        // The window manager's frame is taken with it, and nothing beyond.
        EXPECT_GE(capture.width(), logo.width());
        EXPECT_LT(capture.width(), logo.width() + 20);
        EXPECT_GT(capture.height(), logo.height());
        EXPECT_LT(capture.height(), logo.height() + 60);
        EXPECT_TRUE(FindOnScreen(screen, capture, logo.topLeft())) << file;
    }
    controller.Close(first);

    // Another key, and a viewer of the crew's choice, from the next start on.
    const fs::path viewer = TestHome() / "viewer";
    std::ofstream(viewer) << "#!/bin/sh\nprintf '%s|\\n' \"$@\" >> \"" << (TestHome() / "viewer.calls").string()
                          << "\"\n";
    fs::permissions(viewer, fs::perms::owner_all);
    StoreSetting("Capture", "Viewer", viewer.string());
    StoreSetting("Capture", "CaptureKey", 67); // C
    KeptProcess& second = controller.Start();
    controller.WaitUntilReady(2);
    PressOver(desktop, logo, "ctrl+alt+z");
    PressOver(desktop, logo, "ctrl+alt+c");
    ASSERT_TRUE(Eventually([] { return Captures().size() == 3; })) << Captures().size();
    // The shell makes the file before it writes the line: the line itself is awaited.
    const std::string call = Captures().back().string() + "|\n";
    EXPECT_TRUE(Eventually([&] { return ReadFile(TestHome() / "viewer.calls") == call; }))
        << ReadFile(TestHome() / "viewer.calls");
    EXPECT_EQ(Captures().size(), 3u);
    controller.Close(second);
}
