#include "display/framework/print_job.h"
#include "model/params/records/printer_setup.h"
#include "support/dialogs/dialog_driver.h"
#include "support/frame/fake_frame.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"
#include "widgets/common/printer_choice.h"

#include <QPainter>
#include <QPrinterInfo>
#include <gmock/gmock.h>

using testing::HasSubstr;

namespace fs = std::filesystem;

// Without a printer, or with one that has gone, a print is a PDF file in the data folder, and the log says where:
// every print command works.
TEST(Printing, WithoutAPrinterAPrintIsAPdfFileInTheDataFolder)
{
    ASSERT_TRUE(QPrinterInfo::availablePrinterNames().isEmpty()) << "this test needs a machine without printers";
    FakeFrame frame;
    const fs::path folder = TestHome() / "C" / "1000";
    for (const char* stored : {"", "Printer that was unplugged", "PDF file"}) {
        EXPECT_EQ(PrinterInUse(stored), kPdfPrinterName) << stored;
        fs::remove_all(folder);
        PrinterSetup setup;
        setup.device = stored;
        PrintJob job;
        ASSERT_TRUE(job.Start(
            setup, folder, {}, "Shot Printing",
            [](QPrinter& printer, const PrintJob::Control&) {
                QPainter painter(&printer);
                painter.drawLine(0, 0, 100, 100);
            },
            {}, [](const std::string&) {}));
        ASSERT_TRUE(Eventually([&] { return !job.IsRunning(); }));
        job.Join();
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder))
            files.push_back(entry.path());
        ASSERT_EQ(files.size(), 1u) << stored;
        EXPECT_THAT(files[0].filename().string(), testing::StartsWith("Shot Printing "));
        EXPECT_EQ(files[0].extension(), ".pdf");
        EXPECT_GT(fs::file_size(files[0]), 100u);
        // The log names the file as the survey's other lines name theirs, by its drive.
        EXPECT_THAT(frame.LogLines(),
                    testing::Contains(HasSubstr("Shot Printing went to C:\\1000\\" + files[0].filename().string())));
        EXPECT_THAT(frame.Boxes(), testing::IsEmpty());
        frame.Clear();
    }
}

// What a print meets ends the print and is told; the program goes on, and so does the next print.
TEST(Printing, APrintThatFailsEndsItselfAndNotTheProgram)
{
    FakeFrame frame;
    PrintJob job;
    ASSERT_TRUE(job.Start(
        {}, TestHome() / "C" / "1000", {}, "Trigger Printing",
        [](QPrinter&, const PrintJob::Control&) { throw std::bad_alloc(); }, {}, [](const std::string&) {}));
    ASSERT_TRUE(Eventually([&] { return !job.IsRunning(); }));
    job.Join();
    EXPECT_THAT(frame.Boxes(), testing::ElementsAre(testing::StartsWith("Trigger Printing failed")));
    EXPECT_THAT(frame.LogLines(), testing::Contains(testing::StartsWith("*** Trigger Printing failed")));
    bool printed = false;
    ASSERT_TRUE(job.Start(
        {}, TestHome() / "C" / "1000", {}, "Trigger Printing",
        [&printed](QPrinter&, const PrintJob::Control&) { printed = true; }, {}, [](const std::string&) {}));
    job.Join();
    EXPECT_TRUE(printed);
}

TEST(Printing, PrinterSetupOffersThePdfFile)
{
    EXPECT_EQ(PrinterNames().back(), kPdfPrinterName);
    ModalWindows windows;
    windows.OnDialog([](DialogDriver& ui) {
        EXPECT_EQ(ui.Text("printer"), "PDF file");
        ui.Screenshot("printer_setup");
        ui.Ok();
    });
    EXPECT_EQ(ChoosePrinter("Shot Printer Setup", "Printer that was unplugged"), std::string(kPdfPrinterName));
}
