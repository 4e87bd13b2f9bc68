#include "support/dialogs/dialog_driver.h"
#include "support/harness/tools.h"
#include "tape/export/text_export.h"
#include "tape/frame/tape_frame.h"
#include "tape_fixture.h"

#include <QApplication>
#include <QImage>
#include <fmt/format.h>

#include <fstream>
#include <sstream>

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

    options.layout = ExportOptions::Layout::FilePerTrace;
    const auto names = ExportFileNames(frame.Document().Record(), selection, options);
    EXPECT_THAT(names, ElementsAre(file.string() + ".5", file.string() + ".6", file.string() + ".7"));
    ASSERT_TRUE(ExportTraces(frame.Document().Record(), selection, options, {}, failure)) << failure;
    EXPECT_THAT(TextOf(names[1]), testing::StartsWith("6\r\n"));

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
