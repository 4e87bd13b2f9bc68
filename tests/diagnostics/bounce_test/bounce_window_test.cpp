#include "bounce_fixtures.h"
#include "diagnostics/bounce_test/bounce_test_frame.h"
#include "display/display_windows.h"
#include "display/framework/display_frame.h"
#include "display/framework/display_view.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "model/record/record_types.h"
#include "platform/drives.h"
#include "support/dialogs/dialog_driver.h"
#include "support/harness/tools.h"

#include <QApplication>
#include <QMdiArea>
#include <QTest>
#include <QTreeWidget>
#include <atomic>
#include <fstream>
#include <gmock/gmock.h>

namespace {

using enum BounceParam;

constexpr int kChannels = 12;
constexpr int kOddChannel = 5; // a 10 Hz geophone among 14 Hz ones
constexpr int kOpenChannel = 9;

std::vector<sim::LineUnderTest> Spread()
{
    std::vector<sim::LineUnderTest> lines(kChannels, {.phone = kPhone14});
    lines[kOddChannel - 1].phone.frequency = 10;
    lines[kOpenChannel - 1] = {.fault = sim::LineFault::Open};
    return lines;
}

BouncePlotOptions FullDisplay()
{
    BouncePlotOptions options = TestOptions();
    options.fullDisplay = true;
    return options;
}

struct BounceDesk {
    BounceDesk()
    {
        EXPECT_TRUE(pool.CreateElements(3, kBounceSamples, kChannels));
        windows.SetFrameMaker(WindowKind::LineTest,
                              [this](LiveParams& p, const DisplayFrameLinks& links, QWidget* parent) {
                                  return MakeBounceTestFrame(p,
                                                             {.channels = kChannels,
                                                              .options = FullDisplay(),
                                                              .fitLine = kFitLine,
                                                              .processed = [this] { ++processed; }},
                                                             links, parent);
                              });
        area.resize(1024, 768);
        area.show();
        if (auto* window = windows.CreateFrame(WindowKind::LineTest, area)) {
            window->showMaximized();
            frame = dynamic_cast<DisplayFrame*>(window);
        }
    }
    ~BounceDesk() { windows.DestroyFrames(); }

    void Acquire(const CSeisData& record, int element, int fileNumber)
    {
        ASSERT_TRUE(record.CopyTo(pool.At(element)));
        const int before = processed;
        ASSERT_TRUE(notices.Send(WindowKind::LineTest, pool, element, fileNumber));
        ASSERT_TRUE(Eventually([&] { return processed > before; }, std::chrono::seconds(20)));
    }
    BounceTestWindow& Window() const { return dynamic_cast<BounceTestWindow&>(*frame->Window()); }
    void Screenshot(const std::string& name)
    {
        const int renders = frame->Window()->RenderCount();
        windows.Post(WindowKind::LineTest, DisplayCmd::Redraw{});
        ASSERT_TRUE(Eventually([&] {
            return frame->Window()->RenderCount() > renders &&
                   frame->View()->PicturesShown() >= frame->Window()->RenderCount();
        }));
        QApplication::processEvents();
        const auto folder = BuildFolder() / "screenshots";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(area.grab().save(QString::fromStdString((folder / (name + ".png")).string())));
    }

    CInitInfo config;
    LiveParams params;
    DataElementPool pool;
    WindowMailboxes notices;
    DisplayWindows windows{config, params, pool, notices};
    QMdiArea area;
    DisplayFrame* frame = nullptr;
    std::atomic<int> processed = 0;
};

struct Said {
    std::vector<std::string> asked, told, renamed;
    std::vector<std::filesystem::path> viewed;
    bool answer = true;
};

CBounceStatDlg::Links StatLinks(BounceStatSource& source, Said& said, int tests)
{
    return {.source = source,
            .tests = tests,
            .cableName = "Spread A",
            .renameCable = [&said](const std::string& name) { said.renamed.push_back(name); },
            .folder = "C:\\TestResults",
            .ask =
                [&said](const std::string& question) {
                    said.asked.push_back(question);
                    return said.answer;
                },
            .tell = [&said](const std::string& message) { said.told.push_back(message); },
            .view =
                [&said](const std::filesystem::path& file) {
                    said.viewed.push_back(file);
                    return true;
                }};
}

std::string ColumnOf(QTreeWidget& list, int column)
{
    std::string text;
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        text += (row ? " " : "") + list.topLevelItem(row)->text(column).toStdString();
    return text;
}

std::string Contents(const std::filesystem::path& file)
{
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Routed bounce records are fitted on the window's thread, which holds only the record it fitted; the report names
// the odd geophone and the open line, and the statistics dialog reaches the plot through the window's mailbox.
TEST(BounceTestWindow, FitsTheRoutedRecordsAndShowsTheirStatistics)
{
    BounceDesk desk;
    const auto record = BounceRecord(Spread());
    desk.Acquire(*record, 0, 1);
    EXPECT_NE(desk.pool.At(0).GetInUseFlags() & InUse::kLineTestWindow, 0u);
    desk.Acquire(*record, 1, 2);
    EXPECT_TRUE(Eventually([&] { return (desk.pool.At(0).GetInUseFlags() & InUse::kLineTestWindow) == 0; }));
    ASSERT_TRUE(desk.Window().HasResults());

    const std::vector<std::string> lines = desk.Window().ReportLines();
    EXPECT_THAT(lines, testing::Contains("      9  OPEN CHANNEL\n"));
    EXPECT_THAT(lines, testing::Contains("\nTOTAL TESTS: 2\nTOTAL GEOPHONE ESTMATION FAILURES 0\n"));
    const auto odd = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("      5 ") && line.size() > 20;
    });
    ASSERT_NE(odd, lines.end());
    EXPECT_EQ((*odd)[15], '*') << *odd << " the 10 Hz geophone fails its frequency";

    // The arrow keys of the view move the read-out.
    auto* view = desk.area.findChild<QWidget*>("bounceTestView");
    ASSERT_NE(view, nullptr);
    for (int step = 0; step < kOddChannel; ++step)
        QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Left);
    std::string status;
    EXPECT_TRUE(Eventually([&] {
        desk.Window().Visit([&](CPlotLineRudTest& plot) { status = plot.StatusText(); });
        return status.find("ch#5: ") != std::string::npos;
    })) << status;
    desk.Screenshot("bounce_test_window");

    BounceWindowStats source(desk.Window());
    Said said;
    CBounceStatDlg dialog(StatLinks(source, said, 2));
    DialogDriver ui(dialog);
    auto& list = *dialog.findChild<QTreeWidget*>("statistics");
    EXPECT_EQ(list.topLevelItemCount(), kChannels);
    EXPECT_EQ(list.topLevelItem(kOpenChannel - 1)->text(1).toStdString(), " OPEN CHANNEL");
    EXPECT_EQ(list.topLevelItem(kOpenChannel - 1)->text(2).toStdString(), "");
    EXPECT_NEAR(list.topLevelItem(kOddChannel - 1)->text(1).toDouble(), 10, 0.15);
    ui.Screenshot("bounce_statistics");
    dialog.ClickColumn(1);
    EXPECT_EQ(list.topLevelItem(0)->text(0).toStdString(), "5") << "the lowest frequency first";
    EXPECT_EQ(list.topLevelItem(kChannels - 1)->text(0).toStdString(), "9") << "the open line last";
    ui.Click("ok");
}

// A click on a column's header sorts by it, ascending and descending in turn across the columns, until "CH #"
// restores channel order and starts again.
TEST(BounceStatDlg, SortsByTheClickedColumnInTurn)
{
    CPlotLineRudTest plot(4, TestOptions(), kFitLine);
    ASSERT_TRUE(
        plot.TakeFit(FitOf({GeophoneFit({1, 98, 14, 0.6, 1000, 0.3}), GeophoneFit({2, 90, 12, 0.7, 900, 0.2}),
                            GeophoneFit({3, 95, 16, 0.5, 1100, 0.4}), OtherFit(4, BounceOutcome::Open, false, 1e6)})));
    PlotStats source(plot);
    Said said;
    CBounceStatDlg dialog(StatLinks(source, said, 1));
    DialogDriver ui(dialog);
    auto& list = *dialog.findChild<QTreeWidget*>("statistics");
    EXPECT_EQ(ColumnOf(list, 0), "1 2 3 4");
    EXPECT_EQ(ColumnOf(list, 1), "14.0 12.0 16.0  OPEN CHANNEL");
    EXPECT_EQ(ColumnOf(list, 5), "98.0 90.0 95.0 ") << "an open line's other columns stay empty";

    struct Click {
        int column;
        const char* order;
    };
    for (const Click& click : {Click{2, "3 1 2 4"},  // damping, ascending
                               Click{4, "3 1 2 4"},  // sensitivity, descending
                               Click{5, "2 3 1 4"},  // reliability, ascending
                               Click{0, "1 2 3 4"},  // channel order
                               Click{1, "2 1 3 4"},  // frequency, ascending again
                               Click{1, "3 1 2 4"},  // and descending
                               Click{3, "2 1 3 4"}}) // resistance, ascending
    {
        dialog.ClickColumn(click.column);
        EXPECT_EQ(ColumnOf(list, 0), click.order) << "column " << click.column;
    }
    std::ostringstream report;
    plot.WriteReport(report);
    EXPECT_THAT(report.str(), testing::HasSubstr("RELIABILITY(%)\n2 ")) << "the report keeps the dialog's order";
}

// "Save into file..." writes the statistics under a plain name of the folder and offers the viewer; a save that
// fails is said, leaves the file that was there and the cable set's name.
// The CSV is rewritten with each record's results; the run counts as saved only once a record was written into it.
TEST(BounceTestWindow, TheGeophoneCsvHoldsTheLatestRecordAndSaysWhetherItWasWritten)
{
    CPlotLineRudTest plot(2, TestOptions(), kFitLine);
    GeophoneCsv csv;
    EXPECT_FALSE(WriteGeophoneCsv(plot, csv)) << "nothing before a record";
    ASSERT_FALSE(csv.name.empty());
    EXPECT_FALSE(csv.written);

    ASSERT_TRUE(plot.TakeFit(FitOf({GeophoneFit({1, 98, 14, 0.6, 1000, 0.3})})));
    EXPECT_TRUE(WriteGeophoneCsv(plot, csv));
    EXPECT_TRUE(csv.written);
    EXPECT_THAT(Contents(ResolvePath(csv.name)),
                testing::HasSubstr("1, 1000.0, 98.0, 14.0, 5.00, GEOPHONE DETECTED\n"));

    const std::string name = csv.name;
    ASSERT_TRUE(plot.TakeFit(FitOf({OtherFit(1, BounceOutcome::Open)}, BounceFitResult::Ending::NoGeophones)));
    EXPECT_FALSE(WriteGeophoneCsv(plot, csv));
    EXPECT_EQ(csv.name, name) << "one file a run";
    EXPECT_TRUE(csv.written);
    EXPECT_EQ(Contents(ResolvePath(csv.name)), "") << "no geophone detected in this record";
}

TEST(BounceStatDlg, SavesTheStatisticsOrSaysWhyNot)
{
    EXPECT_EQ(PlainFileName("Spread A"), "Spread A");
    EXPECT_EQ(PlainFileName("../../etc/passwd"), "_.._etc_passwd");
    EXPECT_EQ(PlainFileName("a\\b:c*?\"<>|"), "a_b_c______");
    EXPECT_EQ(PlainFileName(" .. "), "statistics");

    CPlotLineRudTest plot(2, TestOptions(), kFitLine);
    ASSERT_TRUE(
        plot.TakeFit(FitOf({GeophoneFit({1, 98, 14, 0.6, 1000, 0.3}), GeophoneFit({2, 90, 12, 0.7, 900, 0.2})})));
    PlotStats source(plot);
    Said said;
    CBounceStatDlg dialog(StatLinks(source, said, 1));
    DialogDriver ui(dialog);
    ui.Type("spec", "Spread B");
    const std::filesystem::path folder = ResolvePath("C:\\TestResults");
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(dialog.SaveInto("C:\\TestResults\\Spread B.txt"));
    EXPECT_EQ(Contents(folder / "Spread B.txt"), ReportOf(plot));
    EXPECT_EQ(said.renamed, std::vector<std::string>{"Spread B"});
    EXPECT_EQ(said.asked, std::vector<std::string>{"View geophone statistics file?"});
    EXPECT_EQ(said.viewed, std::vector<std::filesystem::path>{folder / "Spread B.txt"});
    EXPECT_TRUE(said.told.empty());

    // A report that cannot be written whole.
    class Failing final : public BounceStatSource {
    public:
        std::vector<BounceStatRow> Rows() override { return {}; }
        void SortRows(int, int) override {}
        bool WriteReport(std::ostream& out) override
        {
            out << "GEOPHONE SPEC: part";
            return false;
        }
    } failing;
    Said failed;
    CBounceStatDlg broken(StatLinks(failing, failed, 1));
    DialogDriver brokenUi(broken);
    EXPECT_FALSE(broken.SaveInto("C:\\TestResults\\Spread B.txt"));
    EXPECT_EQ(Contents(folder / "Spread B.txt"), ReportOf(plot)) << "the file that was there stays";
    EXPECT_FALSE(std::filesystem::exists(folder / "Spread B.txt.partial"));
    EXPECT_TRUE(failed.renamed.empty());
    EXPECT_TRUE(failed.asked.empty());
    EXPECT_EQ(failed.told,
              std::vector<std::string>{"CANNOT SAVE GEOPHONE STATISTICS INTO C:\\TestResults\\Spread B.txt"});
    EXPECT_FALSE(broken.SaveInto("C:\\NoSuchFolder\\x.txt"));
    EXPECT_EQ(failed.told.size(), 2u);
}

} // namespace
