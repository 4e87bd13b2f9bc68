#include "tape/frame/tape_app.h"

#include "core/files/program_locks.h"
#include "core/operator/messages.h"
#include "platform/file_lock.h"
#include "platform/mailbox.h"
#include "platform/process.h"
#include "tape/drives/tape_manager.h"
#include "tape/frame/tape_frame.h"
#include "widgets/application_look.h"
#include "widgets/message_dialog.h"

#include <QApplication>

namespace {

constexpr const char* kStillGoOn = "If you are using the tape drive it is strongly recommended that you exit program "
                                   "now.\nDo you want to continue running program?";

bool ChooseToGoOn(const std::string& who)
{
    return ShowMessageBox(who + "\n" + kStillGoOn, {BoxButtons::YesNo, BoxIcon::Error}) == BoxAnswer::Yes;
}

} // namespace

int RunTapeProgram(int argc, char** argv)
{
    UseOnlyTheDesktopsSessionBus();
    const QApplication application(argc, argv);
    // The drives' workers ask the operator through the frame; their boxes are handled between the GUI's own events,
    // also while a progress window waits for them.
    ServeMessagesInEventLoop();
    QApplication::setApplicationName("Tape");
    SetUpApplicationLook();
    SetFramelessBox([](const std::string& text, BoxStyle style) { return MessageDialog(text, style).Run(); });

    // The controller and the tape program must not share the drives; the operator decides.
    if (FileLock::IsHeld(kControllerLock) && !ChooseToGoOn("Controller is running."))
        return 0;
    std::optional<FileLock> lock = FileLock::Take(kTapeProgramLock);
    if (!lock && !ChooseToGoOn("Tape Reader is already running."))
        return 0;

    CTapeFrame frame(CTapeManager::Open());
    frame.ShowOnScreen();
    return QApplication::exec();
}
