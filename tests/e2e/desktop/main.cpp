// A program of one dialog, on which the desktop harness and the dialog base are tried with a real keyboard and screen.

#include "platform/home.h"
#include "widgets/application_look.h"
#include "widgets/drawing/screen_capture.h"
#include "widgets/zov_dialog.h"

#include <QApplication>
#include <fmt/format.h>

namespace {

class FixtureDlg : public CZovDialog {
public:
    FixtureDlg(int& stackLimit, bool& autoSave) : CZovDialog("Fixture (1)")
    {
        Body().Number("stackLimit", "Stack Limit", &stackLimit).Range(1, 99);
        Body().Check("autoSave", "Auto Save", &autoSave);
        OnStore([this] {
            const QImage whole = CaptureWindowBitmap(this, CaptureMode::WholeWindow);
            const QImage client = CaptureWindowBitmap(this, CaptureMode::ClientArea);
            fmt::print("framed {}, cut to {}\n", whole.height() > client.height(),
                       CaptureScreenRect({-10, 0, 30, 30}).width());
        });
    }
};

} // namespace

int main(int argc, char** argv)
{
    const QApplication application(argc, argv);
    QApplication::setApplicationName("Refusal");
    SetUpApplicationLook();

    int stackLimit = 1;
    bool autoSave = false;
    const bool accepted = FixtureDlg(stackLimit, autoSave).DoModal();
    fmt::print("{} {} in {}\n", stackLimit, autoSave, ConfigFolder().string());
    return accepted ? 0 : 3;
}
