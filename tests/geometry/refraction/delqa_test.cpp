#include "geometry/refraction/delqa.h"
#include "geometry/refraction/layer_assign_dlg.h"
#include "layered_earth.h"
#include "platform/drives.h"
#include "platform/file.h"
#include "support/dialogs/dialog_driver.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"

#include <QPdfWriter>
#include <cmath>
#include <cstdlib>
#include <fmt/printf.h>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Two layers over the line, three points each, and a symbol that is drawn and one that is not.
std::string ZPlotText(const char* units = " m")
{
    std::string text = "DELQA results\n\n";
    text += fmt::sprintf(" %s\n\n", units);
    text += fmt::sprintf("%-11s%-10s%-10d%-10d\n", "0.0", "46.0", 0, 20);
    text += "2\n500.0\n1800.0\n3\n2\n\n";
    text += fmt::sprintf("%-11s%-10s%s\n", "10.0", "2.0", "  A  ");
    text += fmt::sprintf("%-11s%-10s%s\n", "20.0", "4.0", ">hidden");
    text += "\n";
    for (int point = 0; point < 3; ++point)
        for (int layer = 0; layer < 2; ++layer)
            text += fmt::sprintf("%-11.1f%-10.1f%-10.1f%-10.1f%d\n", 23.0 * point, layer == 0 ? 0.0 : 5.0 + point, 0.0,
                                 0.0, layer);
    return text;
}

struct DelqaFixture {
    fs::path program;
    fs::path folder;
    fs::path results;

    DelqaFixture()
    {
        // A program folder with a blank in its name.
        const fs::path programs = TestHome() / "program folder" / "Delqa";
        fs::create_directories(programs);
        program = programs / "DELQAF";
        fs::copy_file(SourceFolder() / "tests/geometry/refraction/delqa_standin.sh", program);
        folder = TestHome() / "params" / "Delqa";
        results = TestHome() / "results";
        fs::create_directories(results);
        EXPECT_TRUE(WriteWholeFile(results / "ZPlot.OUT", AsBytes(ZPlotText())));
        std::string listing;
        for (int i = 0; i < 150; ++i)
            listing += i % 10 == 9 ? "\n" : fmt::sprintf("LISTING LINE %d\n", i);
        EXPECT_TRUE(WriteWholeFile(results / "DELQA.OUT", AsBytes(listing)));
    }

    DelqaPlaces Places() const { return {program, folder}; }
};

int PdfPages(const fs::path& pdf)
{
    const std::string text = ReadTextFile(pdf).value_or("");
    int pages = 0;
    for (std::size_t at = text.find("/Type /Page"); at != std::string::npos; at = text.find("/Type /Page", at + 1))
        if (text.compare(at, 12, "/Type /Pages") != 0)
            ++pages;
    return pages;
}

} // namespace

TEST(Delqa, RunsOnTheSpreadAndItsResultsArePlottedAndPrinted)
{
    DelqaFixture delqa;
    fs::create_directories(delqa.folder);
    // An earlier run's results, in another case, must not be taken for this run's.
    ASSERT_TRUE(WriteWholeFile(delqa.folder / "zplot.out", AsBytes(std::string("stale"))));
    RefractionPickSet set = LayeredEarthSpread({-2, 23, 48});
    const std::string spread = StoredPath(TestHome() / "line.lpk");
    ASSERT_TRUE(WriteSpreadFile(spread, set, {}));

    std::vector<std::string> told;
    setenv("DELQA_STANDIN", ("results=" + delqa.results.string()).c_str(), 1);
    ASSERT_TRUE(RunDelqa(spread, delqa.Places(), [&told](const std::string& m) { told.push_back(m); }));
    EXPECT_TRUE(told.empty());
    EXPECT_FALSE(fs::exists(delqa.folder / "zplot.out"));
    EXPECT_EQ(ReadTextFile(delqa.folder / "default.lpk"), ReadTextFile(ResolvePath(spread)));

    const std::optional<DelqaResult> result = ReadZPlot(delqa.folder / "ZPlot.OUT");
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->metric);
    EXPECT_EQ(result->velocities, (std::vector<float>{500, 1800}));
    ASSERT_EQ(result->layers.size(), 2u);
    EXPECT_EQ(result->layers[1].size(), 3u);
    EXPECT_FLOAT_EQ(result->layers[1][2].depth, 7);
    ASSERT_EQ(result->symbols.size(), 2u);
    EXPECT_EQ(result->symbols[0].text, "A");

    const fs::path pdf = TestHome() / "report.pdf";
    CLayerAssignDlg::Printing printing{{}, [&pdf](const PrinterSetup&) {
                                           auto printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
                                           printer->setOutputFormat(QPrinter::PdfFormat);
                                           printer->setOutputFileName(QString::fromStdString(pdf.string()));
                                           return printer;
                                       }};
    CLayerAssignDlg dialog(set.spread, set.metric, CLayerAssignDlg::View::Result, delqa.folder, printing);
    ModalWindows modals;
    modals.OnDialog([](DialogDriver& ui) {
        EXPECT_TRUE(ui.IsVisible("togglePlot"));
        ui.Screenshot("depth_plot_1");
        ui.Press(Qt::Key_Right);
        ui.Screenshot("depth_plot_2");
        ui.Press(Qt::Key_Return);
    });
    EXPECT_FALSE(dialog.Run()) << "a printed report ends the command";
    dialog.WaitForPrint();
    const int listingPages = PdfPages(pdf) - 3;
    EXPECT_GE(listingPages, 1);
    EXPECT_LE(listingPages, 4);
    unsetenv("DELQA_STANDIN");
}

TEST(Delqa, TellsOfNoResultsAndEndsOneThatNeverEnds)
{
    DelqaFixture delqa;
    RefractionPickSet set = LayeredEarthSpread({-2});
    const std::string spread = StoredPath(TestHome() / "line.lpk");
    ASSERT_TRUE(WriteSpreadFile(spread, set, {}));
    std::vector<std::string> told;
    const auto tell = [&told](const std::string& m) { told.push_back(m); };

    setenv("DELQA_STANDIN", "nothing", 1);
    ASSERT_TRUE(RunDelqa(spread, delqa.Places(), tell));
    CLayerAssignDlg results(set.spread, set.metric, CLayerAssignDlg::View::Result, delqa.folder, {});
    {
        ModalWindows modals;
        EXPECT_FALSE(results.Run());
        EXPECT_EQ(modals.TakeMessages(), std::vector<std::string>{"Error in DELQA.  See DELQA.out."});
    }

    setenv("DELQA_STANDIN", "hang", 1);
    Clock::SetSpeed(1000);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(RunDelqa(spread, delqa.Places(), tell));
    Clock::SetSpeed(1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(told, std::vector<std::string>{"Time out while waiting for DELQA to finish."});

    told.clear();
    EXPECT_FALSE(RunDelqa(spread, {TestHome() / "none", delqa.folder}, tell));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("Unable to launch DELQA.EXE"), std::string::npos);
    unsetenv("DELQA_STANDIN");

    // A result file that cannot be: seven layers, or cut short before its segments.
    for (std::string text : {ZPlotText(), ZPlotText()}) {
        static int variant = 0;
        if (variant++ == 0)
            text.replace(text.find("\n2\n500.0") + 1, 1, "7");
        else
            text.resize(text.find(">hidden"));
        ASSERT_TRUE(WriteWholeFile(TestHome() / "bad.OUT", AsBytes(text)));
        EXPECT_FALSE(ReadZPlot(TestHome() / "bad.OUT"));
    }
    ASSERT_TRUE(WriteWholeFile(TestHome() / "ft.OUT", AsBytes(ZPlotText(" ft"))));
    EXPECT_FALSE(ReadZPlot(TestHome() / "ft.OUT")->metric);
}

TEST(LayerAssignDlg, AssignsCodesByKeypadOneOrAGroupAtATime)
{
    // Channel 5 has no pick on the first shot.
    RefractionPickSet set = LayeredEarthSpread({-2, 48}, {5});
    set.shots[0].Slot(10).layer = 4; // a code given before: the automatic assignment stays off
    CLayerAssignDlg dialog(set.spread, true, CLayerAssignDlg::View::Assignment, TestHome(), {});
    ModalWindows modals;
    modals.OnDialog([&](DialogDriver& ui) {
        EXPECT_FALSE(ui.IsVisible("togglePlot"));
        EXPECT_EQ(dialog.CurrentSlot(), 1);
        const int shot = dialog.CurrentShot();
        ui.Press(Qt::Key_Left);
        EXPECT_EQ(dialog.CurrentSlot(), 1) << "nothing before the first pick";
        ui.Press(Qt::Key_Right);
        ui.Press(Qt::Key_Right);
        EXPECT_EQ(dialog.CurrentSlot(), 3);
        ui.Press(Qt::Key_Minus);
        for (int i = 0; i < 3; ++i)
            ui.Press(Qt::Key_Right);
        EXPECT_EQ(dialog.CurrentSlot(), shot == 0 ? 7 : 6) << "the unpicked slot is passed over";
        ui.Press(Qt::Key_2);
        ui.Press(Qt::Key_Up);
        EXPECT_NE(dialog.CurrentShot(), shot);
        ui.Press(Qt::Key_3);
        EXPECT_NE(ui.Text("currentFile").find("CURRENT POINT IS FROM FILE"), std::string::npos);
        ui.Screenshot("layer_assignment");
        ui.Press(Qt::Key_Return);
    });
    EXPECT_TRUE(dialog.Run());
    const RefractionShot& first = *set.spread.shots[0];
    const RefractionShot& second = *set.spread.shots[1];
    EXPECT_EQ(first.Slot(10).layer, 4);
    const RefractionShot& grouped = dialog.CurrentShot() == 0 ? second : first;
    const int last = &grouped == &first ? 7 : 6;
    for (int slot = 3; slot <= last; ++slot)
        EXPECT_EQ(grouped.Slot(slot).layer, 2) << slot;
    EXPECT_EQ(grouped.Slot(last + 1).layer, 0);
}

TEST(LayerAssignDlg, TicksAndAnEmptySpread)
{
    struct Case {
        double low, high, step;
    };
    for (const Case& c : {Case{0, 1000, 100}, Case{0, 19, 1}, Case{0, 20, 2}, Case{-5, 95, 10}})
        EXPECT_EQ(TickStep(c.low, c.high), c.step) << c.low << ".." << c.high;

    RefractionPickSet set = LayeredEarthSpread({-2});
    for (RefractionStation& station : set.shots[0].stations)
        station.picked = false;
    CLayerAssignDlg dialog(set.spread, true, CLayerAssignDlg::View::Assignment, TestHome(), {});
    ModalWindows modals;
    EXPECT_FALSE(dialog.Run());
    EXPECT_EQ(modals.TakeMessages(), std::vector<std::string>{"NO VALID PHONE IN THE SPREAD(S)"});
}
