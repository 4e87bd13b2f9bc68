#include "diagnostics/geophone_select/real_time_test_select.h"

#include "support/dialogs/dialog_driver.h"

#include <gtest/gtest.h>

namespace {

const std::string kAdvanced = "choice.2";

} // namespace

// The advanced tests drive the lines from the oscillator boards: a unit without one would leave its lines undriven.
TEST(TestSelection, OffersTheAdvancedTestsOnlyWhenEveryUnitHasATestBoard)
{
    for (const auto& [presence, offered] :
         {std::pair{TestBoardPresence::None, false}, std::pair{TestBoardPresence::Some, false},
          std::pair{TestBoardPresence::All, true}}) {
        CRealTimeTestSelect dialog(presence, {});
        DialogDriver ui(dialog);
        EXPECT_EQ(ui.IsEnabled(kAdvanced), offered) << static_cast<int>(presence);
        EXPECT_EQ(ui.Text("choice"), "Start basic interactive test");
        if (presence == TestBoardPresence::All)
            ui.Screenshot("start_line_test");
    }
}

TEST(TestSelection, YesGivesTheChoiceAndParametersOpensTheEditorOverTheDialog)
{
    struct Case {
        std::string button;
        int choice;
    };
    for (const Case& c : {Case{"Start basic interactive test", 0}, Case{"Start basic scripted test", 1},
                          Case{"Start advanced scripted tests", 2}}) {
        QWidget* editorParent = nullptr;
        CRealTimeTestSelect dialog(TestBoardPresence::All, [&](QWidget* parent) { editorParent = parent; });
        dialog.m_interactiveMode = 1;
        DialogDriver ui(dialog);
        EXPECT_EQ(ui.Text("ok"), "Yes");
        EXPECT_EQ(ui.Text("cancel"), "No");
        ui.Click("parameters");
        EXPECT_EQ(editorParent, &dialog);
        ui.Choose("choice", c.button);
        ASSERT_TRUE(ui.Ok()) << c.button;
        EXPECT_EQ(dialog.GetChoice(), c.choice);
        EXPECT_EQ(dialog.m_interactiveMode, 1) << "the dialog only carries the mode";
    }
}

TEST(TestSelection, NoLeavesTheChoiceAtTheInteractiveTest)
{
    CRealTimeTestSelect dialog(TestBoardPresence::All, {});
    DialogDriver ui(dialog);
    ui.Choose("choice", "Start basic scripted test");
    ui.Cancel();
    EXPECT_FALSE(ui.IsOpen());
    EXPECT_EQ(dialog.GetChoice(), 0);
}

// The bounce records' interval must be one that the boards have; anything else is told apart from 250 us.
TEST(SampleIntervalIndex, MatchesTheBoardsIntervalsExactly)
{
    struct Case {
        double microseconds;
        std::optional<int> found;
    };
    for (const Case& c : {Case{20.833, 0}, Case{31.25, 1}, Case{250, 4}, Case{16000, 10}, Case{20.8333, std::nullopt},
                          Case{15999.999, std::nullopt}, Case{0, std::nullopt}, Case{-250, std::nullopt}}) {
        EXPECT_EQ(FindSampleIntervalIndex(c.microseconds), c.found) << c.microseconds;
        EXPECT_EQ(SampleIntervalIndex(c.microseconds), c.found.value_or(4)) << c.microseconds;
    }
}
