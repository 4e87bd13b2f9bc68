#include "diagnostics/instrument_tests/test_dlg.h"
#include "support/dialogs/dialog_driver.h"
#include "support/harness/test_home.h"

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
    CTestDlg dialog(TestRunMode::Instrument, {});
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

TEST_F(TestDlgTest, AModeWithoutScriptsOpensNoDialog)
{
    CTestDlg dialog(TestRunMode::GeophoneBasic, {});
    EXPECT_FALSE(dialog.Run());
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
