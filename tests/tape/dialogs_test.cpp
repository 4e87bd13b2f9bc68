#include "platform/clock.h"
#include "support/dialogs/dialog_driver.h"
#include "tape/dialogs/display_settings_dlg.h"
#include "tape/dialogs/file_transfer_dlg.h"
#include "tape/dialogs/read_tape_dlg.h"
#include "tape_fixture.h"

#include <QLabel>
#include <QTimer>
#include <fstream>

using testing::HasSubstr;

namespace {

// The checks refuse what cannot be shown; equal ends are a window too.
TEST(TapeDialogs, DisplaySettingsRefuseAnUpsideDownWindow)
{
    struct Case {
        const char* start;
        const char* end;
        const char* first;
        const char* last;
        const char* refusal;
    };
    const Case cases[] = {
        {"2.0", "1.0", "1", "24", "Starting time cannot be greater than maximum time!"},
        {"0", "1", "10", "5", "Minimum channel cannot be greater than maximum channel"},
        {"0.5", "0.5", "7", "7", ""},
    };
    for (const Case& test : cases) {
        ViewWindow window;
        CDispSettings dialog(window);
        DialogDriver ui(dialog);
        ui.Type("startTime", test.start);
        ui.Type("endTime", test.end);
        ui.Type("minChannel", test.first);
        ui.Type("maxChannel", test.last);
        EXPECT_EQ(ui.Refusal(), test.refusal) << test.start << " " << test.first;
        if (!*test.refusal) {
            EXPECT_EQ(window.startTime, 0.5f);
            EXPECT_EQ(window.lastChannel, 7u);
        }
    }
}

struct ReadTapeTest : TapeFixture {
    std::unique_ptr<CTapeManager> drives = MakeDrives(1);
    CTapeDoc doc;
};

// The buttons say which file: "<" the one just read, ">>" N - 1 further; a skip of 0 is refused.
TEST_F(ReadTapeTest, ButtonsAskForTheirFiles)
{
    struct Case {
        const char* button;
        const char* skip;
        TapeReadRequest::Mode mode;
        int count;
        const char* refusal;
    };
    const Case cases[] = {
        {"previous", "10", TapeReadRequest::Mode::Relative, -2, ""},
        {"next", "10", TapeReadRequest::Mode::Relative, 0, ""},
        {"skipBack", "10", TapeReadRequest::Mode::Relative, -11, ""},
        {"skipForward", "4", TapeReadRequest::Mode::Relative, 3, ""},
        {"next", "0", TapeReadRequest::Mode::None, 0, "Skip value must be > 0"},
        {"readFile", "10", TapeReadRequest::Mode::Absolute, 0, ""},
    };
    for (const Case& test : cases) {
        CReadTpDlg dialog(*drives, doc);
        DialogDriver ui(dialog);
        EXPECT_EQ(ui.Text("status"), "Drive status: READY");
        ui.Type("skip", test.skip);
        ui.Type("fileNumber", "3");
        ui.Click(test.button);
        const std::vector<std::string> refusals = ui.TakeMessages();
        EXPECT_EQ(refusals.empty() ? "" : refusals.front(), test.refusal) << test.button;
        EXPECT_EQ(dialog.Request().mode, test.mode) << test.button;
        if (test.mode == TapeReadRequest::Mode::Relative) {
            EXPECT_EQ(dialog.Request().count, test.count) << test.button;
        }
        if (test.mode == TapeReadRequest::Mode::Absolute) {
            EXPECT_EQ(dialog.Request().fileNumber, 3);
        }
    }
    EXPECT_TRUE(doc.m_bTapeReady);
    EXPECT_EQ(doc.m_sensedFormat, TapeFormat::New); // a blank tape
}

TEST_F(ReadTapeTest, RefusesToReadFromADriveThatIsNotReady)
{
    tapes[0]->RemoveTape();
    FakeFrame frame; // hears the drive's own refusal, while the dialog opens
    Clock::SetSpeed(100);
    const std::shared_ptr<void> realTime(nullptr, [](void*) { Clock::SetSpeed(1); });
    CReadTpDlg dialog(*drives, doc);
    // The drive's thread tries it while the dialog stays live and says so.
    bool liveMeanwhile = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const auto* status = dialog.findChild<QLabel*>("status");
        liveMeanwhile =
            liveMeanwhile || (drives->Drive(0)->IsBusy() && status && status->text() == "Drive status: INITIALIZING");
    });
    watch.start(2);
    DialogDriver ui(dialog);
    watch.stop();
    EXPECT_TRUE(liveMeanwhile);
    EXPECT_THAT(frame.Boxes(), testing::Contains(HasSubstr("from TestUnitReady on Adapter 0 SCSI Id 3")));
    EXPECT_EQ(ui.Text("status"), "Drive status: FAILED");
    ui.Click("next");
    EXPECT_THAT(ui.TakeMessages(), testing::Contains("Tape drive is not ready"));
    EXPECT_EQ(dialog.Request().mode, TapeReadRequest::Mode::None);
}

// The transfer dialog's checks, each with its own text.
TEST_F(ReadTapeTest, TransferDialogRefusesWhatCannotBeCopied)
{
    const std::string source = Folder("from");
    const std::string full = Folder("full");
    WriteShots(full, FileType::Seg2, 1, 1);
    struct Case {
        bool fromTape;
        std::string from;
        std::string to;
        const char* refusal;
    };
    const Case cases[] = {
        {true, "", Folder("to"), "A valid source tape drive is needed to copy from tape"},
        {false, "", Folder("to"), "A valid source data directory is needed to copy from disk"},
        {false, source, source, "Source and destination data directory must be different"},
        {false, source, full,
         "Destination directory contains somes files. Please select an empty destination directory"},
        {false, source, Folder("to"), ""},
    };
    for (const Case& test : cases) {
        TransferRequest request;
        CFileTransferDlg dialog(*drives, request);
        DialogDriver ui(dialog);
        ui.Choose("sourceKind", test.fromTape ? "Tape drive" : "Disk drive");
        ui.Choose("destinationKind", "Disk drive");
        if (test.fromTape)
            ui.Choose("sourceDrive", "(none)");
        else
            ui.Type("sourceFolder", test.from);
        ui.Type("destinationFolder", test.to);
        EXPECT_THAT(ui.Refusal(), HasSubstr(test.refusal)) << test.refusal;
        if (!*test.refusal) {
            EXPECT_EQ(request.sourceFolder, source);
            EXPECT_FALSE(request.sourceIsTape);
        }
    }
}

// A destination that a transfer cut off left records in: OK names what it found there, before the checks go on.
TEST_F(ReadTapeTest, TransferDialogNamesWhatACutOffTransferLeft)
{
    const std::string source = Folder("whole");
    const std::string cut = Folder("cut");
    WriteShots(source, FileType::SegY, 5, 6);
    const std::filesystem::path reel = ResolvePath(source + "\\5.sgy");
    std::filesystem::copy_file(reel, ResolvePath(cut + "\\5.sgy.partial"));
    std::filesystem::resize_file(ResolvePath(cut + "\\5.sgy.partial"), std::filesystem::file_size(reel) - 1000);
    std::ofstream(ResolvePath(cut + "\\7.dat.partial")) << "torn";
    std::ofstream(ResolvePath(cut + "\\1.txt.unfinished")) << "1, Tuesday, March 0";

    FakeFrame frame;
    TransferRequest request;
    CFileTransferDlg dialog(*drives, request);
    DialogDriver ui(dialog);
    ui.Choose("sourceKind", "Disk drive");
    ui.Type("sourceFolder", source);
    ui.Choose("destinationKind", "Disk drive");
    ui.Type("destinationFolder", cut);
    ui.Choose("output", "SEG-Y");
    // A list's check reads the records of the folder while a window says so.
    std::string window;
    ui.OnDialog([&window](DialogDriver& progress) { window = progress.Caption(); });
    EXPECT_THAT(ui.Refusal(), HasSubstr("Destination directory contains somes files"));
    EXPECT_EQ(window, "File Transfer");
    EXPECT_THAT(frame.Boxes(), testing::Contains("A transfer into C:\\cut was cut off before its end. It left:\n"
                                                 "5.sgy.partial: cut back to 1 whole records, now 5.sgy\n"
                                                 "7.dat.partial: no whole record, removed\n"
                                                 "1.txt: the navigation list, set right to name the 0 records here"));
}

// A SEG-Y file that the leftover check could not give its name back holds records, whatever the output's format.
TEST_F(ReadTapeTest, AFolderWithARecordFileSetAsideHoldsRecords)
{
    const std::string folder = Folder("set-aside");
    std::ofstream(ResolvePath(folder + "\\3.sgy.partial")) << "records";
    std::ofstream(ResolvePath(folder + "\\1.txt")) << "1, Tuesday\n";
    std::error_code unread;
    for (const FileType type : {FileType::Seg2, FileType::SegD, FileType::SegY})
        EXPECT_TRUE(HoldsRecordFiles(folder, type, unread)) << FileExtension(type);
    std::filesystem::remove(ResolvePath(folder + "\\3.sgy.partial"));
    EXPECT_FALSE(HoldsRecordFiles(folder, FileType::SegY, unread));
}

// With a drive present, the dialog opens on it, prepared as choosing it prepares it; one that does not answer is not
// offered.
TEST_F(ReadTapeTest, TransferDialogOpensOnThePreparedDrive)
{
    Clock::SetSpeed(100);
    const std::shared_ptr<void> realTime(nullptr, [](void*) { Clock::SetSpeed(1); });
    for (const bool loaded : {true, false}) {
        SCOPED_TRACE(loaded ? "a tape in the drive" : "no tape");
        if (!loaded)
            tapes[0]->RemoveTape();
        std::atomic<int> readyTests = 0;
        tapes[0]->OnCommand([&](std::uint8_t opcode) { readyTests += opcode == 0x00; });
        FakeFrame frame;
        TransferRequest request{.sourceIsTape = true, .destinationIsTape = true};
        CFileTransferDlg dialog(*drives, request);
        EXPECT_GT(readyTests, 0);
        DialogDriver ui(dialog);
        const std::string shown = loaded ? drives->Drive(0)->Name() : "(none)";
        EXPECT_EQ(ui.Text("sourceDrive"), shown);
        EXPECT_EQ(ui.Text("destinationDrive"), shown);
        EXPECT_EQ(std::ranges::count(frame.Boxes(), "Unable to initialize selected tape drive"), loaded ? 0 : 1);
        tapes[0]->OnCommand({});
    }
}

} // namespace
