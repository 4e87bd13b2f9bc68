#include "diagnostics/instrument_tests/test_dlg.h"
#include "platform/qt_text.h"
#include "support/dialogs/dialog_driver.h"
#include "support/frame/fake_frame.h"
#include "support/harness/test_home.h"
#include "widgets/common/progress_dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <cstdlib>
#include <fstream>
#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::Field;

namespace {

// A program folder of its own, with these scripts in MW.
class TestDlgTest : public testing::Test {
protected:
    TestDlgTest()
    {
        const std::filesystem::path program = TestHome() / "program";
        std::filesystem::create_directories(program / "MW");
        setenv("HALVORN_PROGRAM_DIR", program.c_str(), 1);
        Write(program / "MW/boxes.tst", "TITLE Boxes\nTEST 1 BOX NOISE\nDRIVE DIFF ALL\n");
        Write(program / "MW/boards.tst", "TITLE Boards\nINTERNAL\nTEST 1 NOISE\nFILE 1\nTEST 2 GAIN\nFILE 2\n");
        Write(program / "MW/outputs.tst", "TITLE Outputs\nINTERNAL\nTEST 1\nDRIVE OUT ALL\n");
        Write(program / "MW/notes.txt", "TITLE Not a script\n");
    }
    ~TestDlgTest() override { unsetenv("HALVORN_PROGRAM_DIR"); }

    static void Write(const std::filesystem::path& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }

    ModalWindows modal;
};

} // namespace

TEST_F(TestDlgTest, OffersTheScriptsOfTheModeByTitleAndHandsOverTheChoice)
{
    modal.OnDialog([](DialogDriver& ui) {
        EXPECT_EQ(ui.Caption(), "Select Test Script");
        EXPECT_THAT(ui.Items("scripts"), ElementsAre("TITLE Boards", "TITLE Boxes")) << "outputs are driven in mode 2";
        EXPECT_THAT(ui.Items("tests"), ElementsAre("TEST 1 NOISE", "TEST 2 GAIN"));
        EXPECT_EQ(ui.Text("total"), "2");
        ui.SetChecked("lastTestOnly");
        EXPECT_FALSE(ui.IsEnabled("scripts"));
        EXPECT_FALSE(ui.IsEnabled("tests"));
        ui.SetChecked("lastTestOnly", false);
        EXPECT_TRUE(ui.IsEnabled("tests"));
        ui.Choose("lineFrequency", "50 Hz");
        ui.Find<QListWidget>("tests").item(0)->setSelected(false);
        ui.Screenshot("select_test_script_dialog");
        EXPECT_TRUE(ui.Ok());
    });
    // As in the program, where the test box port can be set up from here.
    CTestDlg dialog(TestRunMode::Instrument, [](QWidget*) {});
    ASSERT_TRUE(dialog.Run());
    EXPECT_TRUE(dialog.IsInternal());
    const TestRunChoice choice = dialog.Choice();
    EXPECT_EQ(choice.script.filename(), "boards.tst");
    EXPECT_EQ(choice.lineFrequency, 50);
    EXPECT_EQ(choice.testLines, 2);
    EXPECT_THAT(choice.selected, ElementsAre(Field(&ScriptTest::index, 1)));
}

TEST_F(TestDlgTest, NoTestSelectedStartsNoRun)
{
    modal.OnDialog([](DialogDriver& ui) {
        ui.Choose("scripts", "TITLE Boxes");
        EXPECT_THAT(ui.Items("tests"), ElementsAre("TEST 1 BOX NOISE"));
        ui.Find<QListWidget>("tests").clearSelection();
        ui.Ok();
    });
    CTestDlg dialog(TestRunMode::Instrument, {});
    EXPECT_FALSE(dialog.Run());
}

// No script suits the basic geophone mode here; without any script at all the operator is told so instead.
TEST_F(TestDlgTest, AModeWithoutScriptsOpensNoDialog)
{
    FakeFrame frame;
    CTestDlg forMode(TestRunMode::GeophoneBasic, {});
    EXPECT_FALSE(forMode.Run());
    std::filesystem::remove_all(TestHome() / "program/MW");
    CTestDlg none(TestRunMode::Instrument, {});
    EXPECT_FALSE(none.Run());
    EXPECT_THAT(frame.Boxes(),
                ElementsAre("THERE ARE NO SCRIPT FILES AVAILABLE FOR THIS TEST.\nPLEASE CHECK YOUR INSTALLATION",
                            "NO TEST SCRIPT FILES FOUND"));
}

// The geophone and line scripts read their limits from the cable set, which the operator may edit before the run; the
// instrument tests have the test box port in that place instead.
TEST_F(TestDlgTest, TheGeophoneModesOfferTheCableParameterEditor)
{
    for (const TestRunMode mode : {TestRunMode::Instrument, TestRunMode::GeophoneAdvanced}) {
        const bool geophone = mode != TestRunMode::Instrument;
        QWidget* editorParent = nullptr;
        modal.OnDialog([&](DialogDriver& ui) {
            const auto shown = [&](const char* name) {
                const auto* button = ui.Window().findChild<QWidget*>(name);
                return button && button->isVisibleTo(&ui.Window());
            };
            EXPECT_EQ(shown("cableParameters"), geophone);
            EXPECT_EQ(shown("testSystemSetup"), !geophone);
            if (!geophone)
                return;
            ui.Click("cableParameters");
            EXPECT_EQ(editorParent, &ui.Window());
            ui.SetChecked("lastTestOnly");
            EXPECT_FALSE(ui.IsEnabled("cableParameters")) << "the last records are analysed with the set they had";
        });
        CTestDlg dialog(
            mode, [](QWidget*) {}, [&](QWidget* parent) { editorParent = parent; });
        EXPECT_FALSE(dialog.Run());
    }
}

// The run writes its steps into the progress box, some of them on two lines, under a caption that names the test. The
// longest of them must show whole, also at twice the scale.
TEST(TestRunProgress, TheLongestStepTextsShowWhole)
{
    CProgressDlg dialog;
    DialogDriver ui(dialog);
    dialog.SetCaption("TEST 1 GAIN AND PHASE OF ODD CHANNELS");
    const auto* label = ui.Window().findChild<QLabel*>("text");
    ASSERT_NE(label, nullptr);
    for (const std::string text : {"Setting Acquisition Mode on Test System(s) \nand Seismograph(s)...",
                                   "STACK LIMIT SET TO BE 16 \nACQUIRING DATA SYSTEM BY SYSTEM",
                                   "Running Extra Test for Multiple Test Systems..."}) {
        dialog.SetText(text);
        QApplication::processEvents();
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << text;
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(ToQString(text.substr(0, text.find('\n')))))
            << text;
    }
    ui.Screenshot("test_run_progress");
}
