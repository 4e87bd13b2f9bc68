#include "core/logging/error_log.h"
#include "core/operator/messages.h"
#include "platform/event.h"
#include "support/dialogs/dialog_driver.h"
#include "support/harness/tools.h"
#include "tape/export/text_export.h"
#include "tape/frame/tape_frame.h"
#include "tape_fixture.h"
#include "widgets/common/progress_dialogs.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <fmt/format.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

std::string TextOf(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Dark pixels of a column of the plot: a trace drawn there.
int DarkPixels(const QImage& image, int x)
{
    int count = 0;
    for (int y = image.height() / 4; y < image.height() - 20; ++y)
        count += qGray(image.pixel(x, y)) < 128;
    return count;
}

struct FrameTest : TapeFixture {
    FrameTest() { frame.resize(1024, 740); }

    // Opens a file as the File menu does, and waits for the read.
    void Open(const std::string& path, FileType type)
    {
        frame.OpenPath(path, type);
        ASSERT_TRUE(frame.IsBusy());
        ASSERT_TRUE(Eventually([&] {
            QApplication::processEvents();
            return !frame.IsBusy();
        }));
        ASSERT_EQ(frame.StatusText(), "Read File Completed.");
    }

    // The transfer dialog as the operator fills it: SEG-2 records from a disk folder, to a tape drive or a folder.
    void ChooseTransfer(const std::string& source, const std::string& destinationKind, const std::string& destination,
                        const std::string& output)
    {
        operatorHands.OnDialog([=](DialogDriver& dialog) {
            dialog.Choose("sourceKind", "Disk drive");
            dialog.Type("sourceFolder", source);
            dialog.Choose("destinationKind", destinationKind);
            if (destinationKind == "Tape drive")
                dialog.Choose("destinationDrive", destination);
            else
                dialog.Type("destinationFolder", destination);
            dialog.Choose("input", "SEG-2");
            dialog.Choose("output", output);
            EXPECT_TRUE(dialog.Ok());
        });
    }

    ModalWindows operatorHands; // reads each box and closes it
    CTapeFrame frame{MakeDrives(1)};
};

// SEG-D channel numbers reach 9999: every one of them gets its trace and its gain.
TEST_F(FrameTest, DrawsEveryTraceOfHighChannelNumbers)
{
    auto shot = MakeShot(FileType::SegD, 7, 48);
    for (int trace = 0; trace < 48; ++trace)
        shot->m_ChannelNumbers[static_cast<std::size_t>(trace)] = static_cast<std::uint16_t>(9001 + trace);
    SegYDiskState segY;
    ASSERT_TRUE(SaveToDisk(*shot, Folder("high"), 7, segY).Ok());
    Open("C:\\high\\7.sgd", FileType::SegD);
    frame.View().SetWindow({.startTime = 0, .endTime = 1, .firstChannel = 9001, .lastChannel = 9048});

    const QImage image = frame.View().grab().toImage();
    EXPECT_EQ(frame.View().ShownTraces().traces.size(), 48u);
    const CCommonPlotTrace::Layout& layout = frame.View().Plot().GetLayout();
    for (int position = 0; position < 48; ++position)
        EXPECT_GT(DarkPixels(image, frame.View().Plot().BaselineOf(position) + 1), 50) << position;
    EXPECT_EQ(layout.displayed, 48);
}

// The shown channels and time window, as text: columns of one file, or a file a channel.
TEST_F(FrameTest, ExportsTheShownTracesAsText)
{
    auto shot = MakeShot(FileType::Seg2, 1001, 10, 1000);
    shot->m_nSampleIntervalNs = 1'000'000;
    SegYDiskState segY;
    ASSERT_TRUE(SaveToDisk(*shot, Folder("export"), 1001, segY).Ok());
    Open("C:\\export\\1001.dat", FileType::Seg2);
    frame.View().SetWindow({.startTime = 0.1f, .endTime = 0.2f, .firstChannel = 5, .lastChannel = 7});
    frame.View().grab();

    const CTapeView::Shown shown = frame.View().ShownTraces();
    ASSERT_THAT(shown.traces, ElementsAre(4, 5, 6));
    EXPECT_EQ(shown.firstSample, 100);
    EXPECT_EQ(shown.samples, 101);

    const ExportSelection selection{shown.traces, shown.firstSample, shown.samples};
    const std::filesystem::path file = TestHome() / "1001.txt";
    ExportOptions options{.fileName = file.string(), .channelNumbers = true};
    std::string failure;
    int steps = 0;
    ASSERT_TRUE(ExportTraces(
        frame.Document().Record(), selection, options, [&](int, int) { return ++steps, true; }, failure))
        << failure;
    EXPECT_EQ(steps, 101); // fewer than 100 lines a step would be none: every line is one
    std::istringstream lines(TextOf(file));
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "5\t6\t7\r");
    for (int row = 0; row < 101; ++row) {
        ASSERT_TRUE(std::getline(lines, line));
        std::istringstream values(line);
        for (int trace = 4; trace <= 6; ++trace) {
            double value = 0;
            values >> value;
            const float sample = shot->GetTraceData(trace)[static_cast<std::size_t>(100 + row)];
            EXPECT_NEAR(value, sample, 1e-5 * std::abs(sample) + 1e-3) << row;
        }
    }
    EXPECT_FALSE(std::getline(lines, line));

    // Named as the dialogs name places: the files land in the record's folder.
    options.fileName = "C:\\export\\1001.txt";
    options.layout = ExportOptions::Layout::FilePerTrace;
    ASSERT_TRUE(ExportTraces(frame.Document().Record(), selection, options, {}, failure)) << failure;
    const std::filesystem::path folder = ResolvePath("C:\\export");
    for (const char* name : {"1001.txt.5", "1001.txt.6", "1001.txt.7"})
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
    EXPECT_THAT(TextOf(folder / "1001.txt.6"), testing::StartsWith("6\r\n"));

    options.fileName = (TestHome() / "no-such-folder" / "x.txt").string();
    options.layout = ExportOptions::Layout::Columns;
    EXPECT_FALSE(ExportTraces(frame.Document().Record(), selection, options, {}, failure));
    EXPECT_THAT(failure, HasSubstr("no-such-folder"));
}

// A print holds the plot and the file's number.
TEST_F(FrameTest, PrintsTheRecordWithItsFileNumber)
{
    auto shot = MakeShot(FileType::Seg2, 7);
    SegYDiskState segY;
    ASSERT_TRUE(SaveToDisk(*shot, Folder("print"), 7, segY).Ok());
    Open("C:\\print\\7.dat", FileType::Seg2);
    const std::filesystem::path pdf = TestHome() / "print.pdf";
    ASSERT_TRUE(frame.PrintToPdf(pdf.string()));
    const ProgramRun text = RunProgram({"pdftotext", pdf.string(), "-"}, TestHome());
    EXPECT_THAT(text.output, HasSubstr("File Number:"));
    EXPECT_THAT(text.output, HasSubstr("7"));
}

// Print to File and the text export offer their files beside the record's, named after it.
TEST_F(FrameTest, OffersPrintAndExportFilesBesideTheRecord)
{
    auto shot = MakeShot(FileType::Seg2, 7);
    SegYDiskState segY;
    ASSERT_TRUE(SaveToDisk(*shot, Folder("line 4"), 7, segY).Ok());
    Open("C:\\line 4\\7.dat", FileType::Seg2);
    std::string printFile;
    operatorHands.OnDialog([&](DialogDriver& print) {
        const auto* name = print.Window().findChild<QLineEdit*>("filename");
        ASSERT_NE(name, nullptr);
        printFile = name->text().toStdString();
    });
    frame.Print();
    EXPECT_EQ(printFile, (ResolvePath("C:\\line 4") / "7.pdf").string());

    std::string exportFile;
    frame.View().grab(); // the export takes the traces shown
    operatorHands.OnDialog([&](DialogDriver& options) { exportFile = options.Text("fileName"); });
    frame.ExportText();
    EXPECT_EQ(exportFile, "C:\\line 4\\7.txt");
}

// The preview shows the page that Print would give: the traces on it.
TEST_F(FrameTest, PreviewsThePrintedPage)
{
    auto shot = MakeShot(FileType::Seg2, 8);
    SegYDiskState segY;
    ASSERT_TRUE(SaveToDisk(*shot, Folder("preview"), 8, segY).Ok());
    Open("C:\\preview\\8.dat", FileType::Seg2);
    int ink = 0;
    operatorHands.OnDialog([&](DialogDriver& preview) {
        auto* pages = preview.Window().findChild<QPrintPreviewWidget*>();
        ASSERT_NE(pages, nullptr);
        pages->updatePreview();
        EXPECT_EQ(pages->pageCount(), 1);
        const QImage image = pages->grab().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += qGray(image.pixel(x, y)) < 60;
        preview.Screenshot("tape_print_preview");
    });
    frame.PrintPreview();
    EXPECT_GT(ink, 200);
}

// The gain bar speaks of the gain that the plot labels its trace with, and sets it.
TEST_F(FrameTest, GainBarShowsAndSetsTheLabelledGain)
{
    auto shot = MakeShot(FileType::Seg2, 9);
    SegYDiskState segY;
    ASSERT_TRUE(SaveToDisk(*shot, Folder("gain"), 9, segY).Ok());
    Open("C:\\gain\\9.dat", FileType::Seg2);
    frame.show();
    frame.findChild<QToolBar*>("gainBar")->show();
    frame.View().grab();
    frame.ToggleNormalize(); // off: the gains become the operator's
    const CPlotParam& param = frame.View().Plot().Param();
    auto* channel = frame.findChild<QSpinBox*>("gainChannel");
    auto* gain = frame.findChild<QSpinBox*>("gain");
    ASSERT_TRUE(channel && gain);
    channel->setValue(3);
    EXPECT_EQ(gain->value(), param.GetChannelGainDb(3));
    EXPECT_NE(gain->value(), 40);

    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    gain->setFocus();
    ASSERT_TRUE(gain->hasFocus());
    gain->setValue(40);
    EXPECT_EQ(param.GetChannelGainDb(3), 40);
}

// The tape commands read the tape in its own format, also after a disk file of another format was opened.
TEST_F(FrameTest, ReadsTheTapeInItsFormatAfterADiskFile)
{
    CScsiDevice& tape = frame.Drives().Drive(0)->Device();
    for (int number = 1; number <= 2; ++number)
        ASSERT_TRUE(WriteToTape(*MakeShot(FileType::Seg2, number), tape, number).Ok());
    tape.WriteFileMarks(1);
    tape.Rewind();
    tape.ForgetTape();
    frame.Document().m_bTapeReady = true; // as the Read Tape dialog leaves it
    frame.Document().m_sensedFormat = TapeFormat::Seg2;

    auto shot = MakeShot(FileType::SegD, 40);
    SegYDiskState segY;
    ASSERT_TRUE(SaveToDisk(*shot, Folder("segd"), 40, segY).Ok());
    Open("C:\\segd\\40.sgd", FileType::SegD);

    frame.ReadTapeRelative(0);
    ASSERT_TRUE(Eventually([&] {
        QApplication::processEvents();
        return !frame.IsBusy();
    }));
    EXPECT_EQ(frame.StatusText(), "Read File Completed.");
    EXPECT_EQ(frame.Document().Record().m_nFileNumber, 1);
    EXPECT_EQ(frame.Document().Record().m_fileType, FileType::Seg2);
}

// Whoever hears that a read ended may start the next one at once: the worker is free by then.
TEST_F(FrameTest, TheWorkerIsFreeWhenTheEndOfAReadIsHeard)
{
    auto shot = MakeShot(FileType::Seg2, 5);
    SegYDiskState segY;
    ASSERT_TRUE(SaveToDisk(*shot, Folder("free"), 5, segY).Ok());
    CTapeDoc doc;
    std::atomic<int> ends = 0;
    std::atomic<bool> busyAtAnEnd = false;
    const CTapeDoc::Listener listener{.ended = [&](const ReadOutcome&) {
        busyAtAnEnd = busyAtAnEnd || frame.Drives().Worker().IsBusy();
        ++ends;
    }};
    for (int read = 1; read <= 20; ++read) {
        ASSERT_TRUE(Eventually([&] { return ends == read - 1; }));
        ASSERT_TRUE(
            doc.StartDiskRead(frame.Drives(), ResolvePath("C:\\free\\5.dat").string(), FileType::Seg2, listener));
    }
    ASSERT_TRUE(Eventually([&] { return ends == 20; }));
    frame.Drives().Worker().Wait();
    EXPECT_FALSE(busyAtAnEnd);
    EXPECT_TRUE(doc.HasData());
}

// Tape > Transfer onto a blank tape: its preparation runs on the drive's thread, and its question still reaches the
// operator; the files arrive.
TEST_F(FrameTest, TransfersOntoATapeThatItPreparesOnTheDrivesThread)
{
    const std::string source = Folder("to-tape");
    WriteShots(source, FileType::Seg2, 1, 3);
    const std::string drive = frame.Drives().Drive(0)->Name();
    ChooseTransfer(source, "Tape drive", drive, "SEG-2");
    for (int question = 0; question < 2; ++question)
        operatorHands.Answer(BoxAnswer::Yes); // the caution and the backup
    bool preparedApart = false;
    std::vector<std::string> questions;
    operatorHands.OnDialog([&](DialogDriver& progress) {
        // The blank tape's question comes from the drive's thread while this window is open.
        progress.Answer(BoxAnswer::Yes);
        EXPECT_EQ(progress.Text("text"), "Preparing the destination tape...");
        preparedApart = frame.Drives().Drive(0)->IsBusy();
        progress.Screenshot("tape_drive_progress");
        EXPECT_TRUE(Eventually([&] {
            QApplication::processEvents();
            return !progress.IsOpen();
        }));
        questions = progress.TakeMessages();
    });
    operatorHands.OnDialog([](DialogDriver& progress) {
        EXPECT_TRUE(Eventually([&] {
            QApplication::processEvents();
            return !progress.IsOpen();
        }));
    });
    frame.TransferFiles();
    EXPECT_TRUE(preparedApart);
    EXPECT_THAT(questions, ElementsAre(HasSubstr("Tape seems to be blank.")));
    const std::vector<std::string> boxes = operatorHands.TakeMessages();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "FILE TRANSFER COMPLETE!\n3 files transferred.");
    std::vector<int> numbers;
    for (const auto& record : ReadTape(frame.Drives().Drive(0)->Device(), FileType::Seg2))
        numbers.push_back(record->m_nFileNumber);
    EXPECT_THAT(numbers, ElementsAre(1, 2, 3));
}

// Read Tape right after a transfer onto the tape, in the same run, finds the tape as the transfer left it: in the
// written format, its first file read back from the beginning.
TEST_F(FrameTest, ReadsTheTapeThatATransferHasJustWritten)
{
    const std::string source = Folder("written");
    WriteShots(source, FileType::Seg2, 1, 3);
    Open(source + "\\2.dat", FileType::Seg2);
    ChooseTransfer(source, "Tape drive", frame.Drives().Drive(0)->Name(), "SEG-D");
    for (int question = 0; question < 2; ++question)
        operatorHands.Answer(BoxAnswer::Yes);    // the caution and the backup
    for (int window = 0; window < 2; ++window) { // the drive's and the transfer's progress
        operatorHands.OnDialog([window](DialogDriver& progress) {
            if (window == 0)
                progress.Answer(BoxAnswer::Yes); // blank: go on
            EXPECT_TRUE(Eventually([&] {
                QApplication::processEvents();
                return !progress.IsOpen();
            }));
        });
    }
    frame.TransferFiles();
    ASSERT_EQ(operatorHands.TakeMessages().back(), "FILE TRANSFER COMPLETE!\n3 files transferred.");

    std::string format;
    operatorHands.OnDialog([&](DialogDriver& dialog) {
        format = dialog.Text("format");
        dialog.Type("fileNumber", "1");
        dialog.SetChecked("rewindFirst");
        dialog.Click("readFile");
    });
    frame.ReadTape();
    ASSERT_TRUE(Eventually([&] {
        QApplication::processEvents();
        return !frame.IsBusy();
    }));
    EXPECT_EQ(format, "Tape format: SEG-D TAPE");
    EXPECT_EQ(frame.StatusText(), "Read File Completed.");
    EXPECT_THAT(operatorHands.TakeMessages(), testing::IsEmpty());
    EXPECT_EQ(frame.Document().Record().m_nFileNumber, 1);
    EXPECT_EQ(frame.Document().Record().m_fileType, FileType::SegD);
}

// A worker's box, asked while the window waits for it behind a progress window, takes the keyboard as a box of the
// window's own does: Enter gives the default answer, Esc the last one, or Cancel where the box has OK alone.
TEST_F(FrameTest, AWorkersBoxTakesEnterAndEscOverTheProgressWindow)
{
    struct Case {
        BoxStyle style;
        Qt::Key key;
        BoxAnswer answer;
    };
    const Case cases[] = {
        {{BoxButtons::Ok, BoxIcon::Information}, Qt::Key_Return, BoxAnswer::Ok},
        {{BoxButtons::Ok, BoxIcon::Error}, Qt::Key_Escape, BoxAnswer::Cancel},
        {{BoxButtons::YesNo, BoxIcon::Question, BoxDefault::Second}, Qt::Key_Return, BoxAnswer::No},
        {{BoxButtons::YesNoCancel, BoxIcon::Question}, Qt::Key_Enter, BoxAnswer::Yes},
        {{BoxButtons::YesNoCancel, BoxIcon::Question}, Qt::Key_Escape, BoxAnswer::Cancel},
    };
    for (const Case& next : cases) {
        std::atomic<BoxAnswer> answer = BoxAnswer::None;
        operatorHands.OnDialog([&](DialogDriver& progress) {
            progress.AnswerByKey(next.key);
            std::jthread worker([&] { answer = SendMessageBox("APPEND TO SEG-2 TAPE (Scid 5)", next.style); });
            EXPECT_TRUE(Eventually([&] {
                QApplication::processEvents();
                return answer != BoxAnswer::None;
            }));
        });
        CProgressDlg waiting(&frame);
        waiting.SetText("Preparing the destination tape...");
        waiting.DoModal();
        EXPECT_EQ(answer, next.answer) << static_cast<int>(next.key);
    }
}

// A worker that the progress window starts once it is open asks over that window, after whoever watches it has seen
// it: here the window's watcher holds the answer, which a question asked before the window was served would not find,
// and the watcher waits for the window to close inside no loop of the question's.
TEST_F(FrameTest, AWorkerStartedByItsWindowAsksOnlyOnceTheWindowIsServed)
{
    for (int round = 0; round < 10; ++round) {
        std::atomic<BoxAnswer> answer = BoxAnswer::None;
        Event ignored(Event::Mode::Manual);
        CProgressDlg waiting(&frame);
        waiting.SetStopEvent(&ignored);
        std::jthread worker;
        waiting.WhenOpen([&] {
            worker = std::jthread([&] {
                answer = SendMessageBox("Tape seems to be blank.", {BoxButtons::YesNo, BoxIcon::Question});
                waiting.PostClose();
            });
        });
        operatorHands.OnDialog([](DialogDriver& progress) {
            progress.Answer(BoxAnswer::Yes);
            EXPECT_TRUE(Eventually(
                [&] {
                    QApplication::processEvents();
                    return !progress.IsOpen();
                },
                10s));
        });
        waiting.DoModal();
        worker.join();
        ASSERT_EQ(answer, BoxAnswer::Yes) << round;
    }
}

// A transfer into or out of SEG-Y says once, before it starts, that the millivolts of its records are read at a fixed
// scale; the others say nothing of it.
TEST_F(FrameTest, WarnsOnceThatSegYCarriesNoScale)
{
    const std::string source = Folder("scaled");
    WriteShots(source, FileType::Seg2, 1, 2);
    for (const auto& [output, notes] : {std::pair("SEG-Y", 1), std::pair("SEG-D", 0)}) {
        SCOPED_TRACE(output);
        const std::string destination = Folder(std::string("scaled-") + output);
        ChooseTransfer(source, "Disk drive", destination, output);
        operatorHands.OnDialog([](DialogDriver& progress) {
            EXPECT_TRUE(Eventually([&] {
                QApplication::processEvents();
                return !progress.IsOpen();
            }));
        });
        operatorHands.Answer(BoxAnswer::Yes); // the caution
        operatorHands.Answer(BoxAnswer::Yes); // the backup
        if (notes)
            operatorHands.Answer(BoxAnswer::Ok);
        operatorHands.Answer(BoxAnswer::Yes); // the renaming
        frame.TransferFiles();
        const std::vector<std::string> boxes = operatorHands.TakeMessages();
        EXPECT_EQ(std::ranges::count_if(
                      boxes, [](const std::string& box) { return box.find("0.00085831 mV per count") != box.npos; }),
                  notes);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back(), "FILE TRANSFER COMPLETE!\n2 files transferred.");
    }
}

// A file that is no record of its type: the window says that it was not read, after what the reader found, where the
// reader has more to say.
TEST_F(FrameTest, SaysWhyAFileIsNotARecord)
{
    const std::filesystem::path folder = ResolvePath(Folder("junk"));
    std::vector<char> noise(3000);
    for (std::size_t at = 0; at < noise.size(); ++at)
        noise[at] = static_cast<char>(at * 37 % 251);
    const struct {
        const char* name;
        FileType type;
        const char* found; // the reader's own box
    } files[] = {{"1.dat", FileType::Seg2, "File descriptor block ID does not match"},
                 {"1.sgd", FileType::SegD, nullptr},
                 {"1.sgy", FileType::SegY, nullptr}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        std::ofstream(folder / file.name, std::ios::binary).write(noise.data(), std::streamsize(noise.size()));
        frame.OpenPath((folder / file.name).string(), file.type);
        std::vector<std::string> boxes;
        ASSERT_TRUE(Eventually([&] {
            QApplication::processEvents();
            for (std::string& box : operatorHands.TakeMessages())
                boxes.push_back(std::move(box));
            return !frame.IsBusy() && std::ranges::count(boxes, "Invalid format") == 1 &&
                   (!file.found || std::ranges::count(boxes, file.found) == 1);
        })) << testing::PrintToString(boxes);
        EXPECT_FALSE(frame.Document().HasData());
    }
}

// A read that fails ends the busy state too, so the window shows the record again.
TEST_F(FrameTest, EndsTheBusyStateOnAFailedRead)
{
    frame.OpenPath("C:\\nowhere\\1.dat", FileType::Seg2);
    EXPECT_TRUE(Eventually([&] {
        QApplication::processEvents();
        return !frame.IsBusy();
    }));
    std::vector<std::string> boxes;
    EXPECT_TRUE(Eventually([&] {
        QApplication::processEvents();
        return !(boxes = operatorHands.TakeMessages()).empty();
    }));
    EXPECT_THAT(boxes.front(), HasSubstr("No such file"));
    auto shot = MakeShot(FileType::SegY, 3);
    shot->m_SegY.reelName = "3";
    SegYDiskState segY;
    ASSERT_TRUE(SaveToDisk(*shot, Folder("segy"), 3, segY).Ok());
    Open("C:\\segy\\3.sgy", FileType::SegY);
    // Past the file's last record: the record stays, and the window is not left busy.
    frame.ReadSegYRecord(false);
    EXPECT_TRUE(Eventually([&] {
        QApplication::processEvents();
        return !frame.IsBusy();
    }));
    EXPECT_EQ(frame.StatusText(), "No further record in the file.");
    EXPECT_TRUE(frame.Document().HasData());
}

} // namespace

// The tape program keeps no survey log: what the record code tells the log, such as a SEG-Y file that takes no more
// records, reaches the error log, from any thread.
TEST_F(FrameTest, WhatTheRecordCodeTellsTheLogReachesTheErrorLog)
{
    std::jthread([] {
        FormatLogMessage("*** %s: file %d begins a new SEG-Y file\n", "C:\\1000\\7.sgy has headers that are cut short",
                         8);
        PostErrorLogMessage("File %d - Save to disk", 9);
    }).join();
    std::string log;
    EXPECT_TRUE(Eventually([&] {
        QApplication::processEvents();
        log = TextOf(ResolvePath(GetErrorLogPath()));
        return log.find("File 9") != std::string::npos;
    }));
    EXPECT_THAT(log,
                HasSubstr("] *** C:\\1000\\7.sgy has headers that are cut short: file 8 begins a new SEG-Y file\n"));
    EXPECT_THAT(log, HasSubstr("] File 9 - Save to disk\n"));
}
