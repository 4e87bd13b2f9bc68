#include "core/logging/error_log.h"
#include "platform/drives.h"
#include "platform/event.h"
#include "support/dialogs/dialog_driver.h"
#include "support/harness/tools.h"
#include "widgets/common/file_dialogs.h"
#include "widgets/common/notice_dialogs.h"
#include "widgets/common/progress_dialogs.h"
#include "widgets/common/startup_progress_dlg.h"
#include "widgets/continue_flag.h"
#include "widgets/message_dialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTimer>
#include <fstream>
#include <gmock/gmock.h>
#include <thread>

namespace {

using testing::ElementsAre;

void MakeFile(const std::string& storedPath, const std::string& text = {})
{
    create_directories(ResolvePath(storedPath).parent_path());
    std::ofstream(ResolvePath(storedPath)) << text;
}

TEST(MessageBox, KeysGiveTheAnswerOfTheButtonSet)
{
    using enum BoxAnswer;
    const struct {
        BoxButtons buttons;
        BoxDefault focus;
        BoxAnswer enter, escape;
    } cases[] = {
        {BoxButtons::OkCancel, BoxDefault::First, Ok, Cancel},
        {BoxButtons::AbortRetryIgnore, BoxDefault::Second, Retry, Ignore},
        {BoxButtons::YesNoCancel, BoxDefault::Second, No, Cancel},
        {BoxButtons::YesNoCancel, BoxDefault::Third, Cancel, Cancel},
        {BoxButtons::YesNo, BoxDefault::Second, No, No},
        {BoxButtons::YesNo, BoxDefault::Third, Yes, No},
        {BoxButtons::RetryCancel, BoxDefault::First, Retry, Cancel},
    };
    for (const auto& [buttons, focus, enter, escape] : cases)
        for (const auto& [key, answer] : {std::pair(Qt::Key_Return, enter), std::pair(Qt::Key_Escape, escape)}) {
            MessageDialog box("Tape is not blank.\nWrite anyway?", {buttons, BoxIcon::Question, focus});
            QTimer::singleShot(0, &box, [&box, key = key] { DialogDriver(box).Press(key); });
            EXPECT_EQ(box.Run(), answer);
            EXPECT_EQ(ReportProgressAndCheckCancel(5), answer != Cancel);
            EXPECT_TRUE(ReportProgressAndCheckCancel(6));
        }
}

TEST(MessageBox, AStrayEnterDoesNotDismissANotice)
{
    MessageDialog box("Disk & tape are <b>full</b>", BoxIcon::Error);
    DialogDriver ui(box);
    ui.Screenshot("message");
    ui.Press(Qt::Key_Return);
    EXPECT_TRUE(ui.IsOpen());
    ui.Press(Qt::Key_Space);
    EXPECT_FALSE(ui.IsOpen());
    EXPECT_TRUE(ContinueFlag());
}

// A notice that its sender waits for answers Enter, as a question does; a posted one waits for a click or Space.
TEST(MessageBox, EnterAnswersANoticeOnlyWhenItsSenderWaits)
{
    for (const bool awaited : {true, false}) {
        SCOPED_TRACE(awaited);
        bool closed = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            DialogDriver ui(*box);
            ui.Press(Qt::Key_Return);
            closed = !ui.IsOpen();
            if (!closed)
                ui.Press(Qt::Key_Space);
        });
        const FrameMsg::ShowBox notice{.text = "Tape drive configuration does not match expected configuration",
                                       .style = BoxIcon::Warning,
                                       .awaited = awaited};
        EXPECT_EQ(ShowFrameBox(nullptr, notice), BoxAnswer::Ok);
        EXPECT_EQ(closed, awaited);
    }
}

TEST(ProgressDlg, CancelAsksTheWorkerWhichThenClosesIt)
{
    Event stop;
    CProgressDlg dialog;
    dialog.SetStopEvent(&stop);
    DialogDriver ui(dialog);
    ui.Cancel();
    EXPECT_TRUE(ui.IsOpen() && stop.IsSet() && !ui.IsEnabled("cancel"));
    EXPECT_EQ(ui.Text("text"), "Please wait for operation to complete...");
    ui.Screenshot("progress");

    std::jthread([] { CProgressDlg::WithOpenDialog([](CProgressDlg& open) { open.PostClose(); }); }).join();
    EXPECT_TRUE(Eventually([&] { return !ui.IsOpen(); }));
    EXPECT_FALSE(CProgressDlg::WithOpenDialog([](CProgressDlg&) {}));
}

TEST(ProgressDlg, AWorkerThatEndsBeforeItOpensStillClosesIt)
{
    CProgressDlg dialog;
    dialog.PostClose();
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog.DoModal());
}

TEST(TimerProgressDlg, CountsDownAndReportsEachPressOnce)
{
    CTimerProgressDlg dialog;
    EXPECT_TRUE(dialog.IsCancelled());
    dialog.CreateModeless(nullptr);
    dialog.SetProgressRange(0, 30);
    dialog.SetStatusText("Switching To Other Drive in:");
    DialogDriver ui(dialog);
    EXPECT_EQ(dialog.StepIt(), 0);
    EXPECT_EQ(ui.Text("seconds"), "29 Sec");
    ui.Screenshot("countdown");
    for (int step = 0; step < 40; ++step)
        dialog.StepIt();
    EXPECT_EQ(dialog.StepIt(), 30);

    ui.Press(Qt::Key_Return);
    EXPECT_FALSE(dialog.IsCancelled());
    ui.Cancel();
    EXPECT_TRUE(dialog.IsCancelled());
    EXPECT_FALSE(dialog.IsCancelled());
}

struct StartupProgress : testing::Test {
    StartupProgress()
    {
        StartNewErrorLogFile();
        dialog.CreateModeless(nullptr);
        ui.emplace(dialog);
    }

    CStartupProgressDlg dialog;
    std::optional<DialogDriver> ui;
};

TEST_F(StartupProgress, LinesOfAllThreadsReachTheListAndTheErrorLogInOrder)
{
    std::jthread([&] {
        dialog.PostLogText("one\ntwo\n");
        dialog.PostStatusTextOnly("unlogged");
    }).join();
    dialog.ShowStatus("Checking boards");
    dialog.AddPlainLine("");
    dialog.AddPlainLogLine("100%s plain");
    EXPECT_THAT(ui->Items("log"), ElementsAre("one", "two", "", "Checking boards", "", "100%s plain"));
    EXPECT_EQ(ui->Text("status"), "Checking boards");

    std::string log;
    std::getline(std::ifstream(ResolvePath(GetErrorLogPath())), log, '\0');
    EXPECT_THAT(log, testing::ContainsRegex("] one\r?\n.*] two\r?\n.*] Checking boards\r?\n\r?\n100%s plain"));

    for (int step = 0; step < 10; ++step)
        dialog.StepIt();
    EXPECT_EQ(ui->Text("percent"), "100%");
    dialog.StepIt();
    EXPECT_EQ(ui->Text("percent"), "10%");
    ui->Screenshot("startup");
}

TEST_F(StartupProgress, OnlyAConfirmedCancelCountsAndItFreesPausedWorkers)
{
    ui->Click("pause");
    ui->Click("pauseAtEnd");
    bool workerSawCancel = false;
    std::jthread worker([&] { workerSawCancel = dialog.WaitWhilePaused(); });

    ui->Answer(BoxAnswer::No);
    ui->Cancel();
    EXPECT_FALSE(dialog.IsCancelled());
    EXPECT_EQ(ui->Text("pause"), "Continue");

    ui->Answer(BoxAnswer::Yes);
    ui->Press(Qt::Key_Escape);
    worker.join();
    EXPECT_TRUE(workerSawCancel && dialog.IsCancelled() && dialog.IsCancelled());
    dialog.DestroyWindow();
    EXPECT_FALSE(ui->IsOpen() || dialog.PostLogText("late"));
}

TEST_F(StartupProgress, PauseAtEndWaitsForContinue)
{
    ui->Click("pauseAtEnd");
    bool waited = false;
    QTimer::singleShot(0, &*ui, [&] {
        waited = ui->IsOpen() && !ui->IsVisible("cancel") && ui->Text("pause") == "Continue";
        ui->Press(Qt::Key_Return);
    });
    dialog.DestroyWindow();
    EXPECT_TRUE(waited && !ui->IsOpen());
}

TEST(NoticeDialogs, WarningOffersOnlyTheWarningsInUse)
{
    CWarningDlg dialog("Data not saved!!!", "12:30:05", {.visual = true, .alarmBox = true});
    DialogDriver ui(dialog);
    EXPECT_FALSE(ui.IsVisible("disableSound"));
    ui.Click("disableAlarmBox");
    ui.Screenshot("warning");
    EXPECT_TRUE(ui.Ok() && dialog.Disabled().alarmBox && !dialog.Disabled().visual);
}

TEST(NoticeDialogs, ErrorListExpandsTabs)
{
    MakeFile("C:\\errors.txt", "a\t\tb\r\nlast");
    CErrorDlg dialog("C:\\errors.txt");
    DialogDriver ui(dialog);
    EXPECT_THAT(ui.Items("errors"), ElementsAre("a        b", "last"));
    ui.Screenshot("errors");
}

TEST(NoticeDialogs, EnterAfterACrashKeepsTheSurvey)
{
    CCrashDlg dialog;
    ModalWindows windows;
    windows.OnDialog([](DialogDriver& ui) {
        ui.Screenshot("crash");
        ui.Click("disableTapeDrivers");
        ui.Press(Qt::Key_Return);
        EXPECT_FALSE(ui.IsOpen());
    });
    EXPECT_FALSE(dialog.DoModal());
    EXPECT_TRUE(dialog.DisableTapeDrivers());
}

const FileRequest kSaveText{FileRequest::Mode::Save, "Save", "C:\\Cables",
                            "Text file (*.txt)|*.txt|All files (*.*)|*.*|", "txt"};

TEST(FileDialogs, NoNameLeavesTheFixedFolder)
{
    MakeFile("C:\\Cables\\OLD.TXT");
    MakeFile("C:\\Cables\\a.cbl");
    CFileFixedDirDlg dialog(kSaveText);
    DialogDriver ui(dialog);
    EXPECT_THAT(ui.Items("files"), ElementsAre("OLD.TXT"));
    ui.Choose("fileType", "All files (*.*)");
    EXPECT_THAT(ui.Items("files"), ElementsAre("a.cbl", "OLD.TXT"));

    ui.Type("fileName", "../D:\\x.y");
    EXPECT_EQ(ui.Text("fileName"), "Dx.y");
    ui.Screenshot("fixed_folder");
    for (const char* pasted : {"../x", "a/b", "a\\b", "D:x", ".."}) {
        ui.Find<QLineEdit>("fileName").setText(pasted);
        EXPECT_THAT(ui.Refusal(), testing::EndsWith("not valid.")) << pasted;
    }

    ui.Type("fileName", "old");
    ui.Answer(BoxAnswer::No);
    EXPECT_THAT(ui.Refusal(), testing::StartsWith("old.txt already exists."));
    ui.Type("fileName", "new");
    EXPECT_TRUE(ui.Ok());
    EXPECT_EQ(dialog.GetPathName(), "C:\\Cables\\new.txt");
}

TEST(FileDialogs, TheFreeDialogAnswersWithAStoredPath)
{
    MakeFile("C:\\Cables\\a.cbl");
    ModalWindows windows;
    windows.OnDialog([](DialogDriver& ui) {
        ui.Type("fileNameEdit", "new");
        static_cast<QDialog&>(ui.Window()).accept();
    });
    EXPECT_EQ(AskForFile(nullptr, kSaveText), "C:\\Cables\\new.txt");
}

// A whole path typed while the files of its folder are offered as completions below it: one Enter opens the file, as
// it does when the folder is read too late to offer any, and not the folder on its way.
TEST(FileDialogs, OneEnterOpensTheTypedFileWhileItsCompletionsAreOffered)
{
    MakeFile("C:\\Picks\\1.BPK");
    MakeFile("C:\\Picks\\1.BPK.kept");
    ModalWindows windows;
    // The whole path, as the observer may type or paste it.
    const std::string typed = ResolvePath("C:\\Picks\\1.BPK").string();
    windows.OnDialog([&typed](DialogDriver& ui) {
        auto& name = ui.Find<QLineEdit>("fileNameEdit");
        const auto offered = [&] { return name.completer() && name.completer()->popup()->isVisible(); };
        // Typed again until the folder is listed, as the observer's typing goes on while it is read.
        ASSERT_TRUE(Eventually([&] {
            ui.Type("fileNameEdit", typed);
            return Eventually(offered, std::chrono::milliseconds(200));
        }));
        ui.Press(Qt::Key_Return);
        EXPECT_FALSE(ui.IsOpen());
    });
    const FileRequest request{
        .mode = FileRequest::Mode::Open, .folder = "C:\\Picks", .filter = "Breaks (*.bpk)|*.bpk|"};
    EXPECT_THAT(AskForExistingFiles(nullptr, request), ElementsAre("C:\\Picks\\1.BPK"));
}

} // namespace
