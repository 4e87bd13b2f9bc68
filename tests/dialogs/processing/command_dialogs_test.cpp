#include "dialogs/processing/command_dlg.h"
#include "dialogs/processing/hot_key_message.h"
#include "dialogs/processing/processing_dialogs.h"
#include "processing/commands/correlation_filter.h"
#include "processing/commands/frequency_filters.h"
#include "processing/commands/noise_suppression_filter.h"
#include "processing/commands/simple_filters.h"
#include "processing/commands/spike_filter.h"
#include "support/dialogs/dialog_driver.h"

#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::HasSubstr;

namespace {

struct Run {
    CCmdScript* script;
    CGenericCmd* command;
};

// Counts the tests that a dialog asks for.
struct Runs {
    ScriptEditContext Context(ScriptMode mode)
    {
        return {mode, [this](int, CCmdScript* script, CGenericCmd* command) {
                    runs.push_back({script, command});
                    return 1;
                }};
    }

    std::vector<Run> runs;
};

std::unique_ptr<CGenericCmdDlg> Dialog(CGenericCmd& command, CommandDialogInputs inputs = {})
{
    ThresholdGraphSource graph;
    graph.halfAcquisitionSamples = 500;
    return MakeCommandDialog(command, std::move(inputs), graph, nullptr);
}

// Puts the focus where keys are not typed.
void FocusButton(DialogDriver& ui)
{
    ui.Find<QWidget>("ok").setFocus();
}

} // namespace

TEST(CommandDialogs, EachKindChecksItsRanges)
{
    struct Case {
        std::function<std::unique_ptr<CGenericCmd>()> make;
        const char* field;
        const char* text;
        bool accepted;
    };
    const auto correlation = [] { return std::make_unique<CCorrelationFilter>(); };
    const auto sum = [] { return std::make_unique<CSumChannel>(); };
    const auto lowCut = [] { return std::make_unique<CHighPassFilter>(); };
    const auto noise = [] { return std::make_unique<CNoiseSuppressionFilter>(); };
    for (const Case& test : {
             Case{correlation, "pilotChannel", "0", false},
             Case{correlation, "pilotChannel", "1057", false},
             Case{correlation, "pilotChannel", "1", true},
             Case{correlation, "pilotChannel", "1056", true},
             Case{sum, "destinationChannel", "0", false},
             Case{sum, "destinationChannel", "1025", false},
             Case{sum, "destinationChannel", "1024", true},
             Case{lowCut, "cutFrequency", "-1", false},
             Case{lowCut, "cutFrequency", "0", true},
             Case{noise, "muteWindow", "2", false},
             Case{noise, "muteWindow", "501", false},
             Case{noise, "muteWindow", "500", true},
             Case{noise, "taper", "0", false},
             Case{noise, "taper", "301", false},
             Case{noise, "coefA", "-1", false},
             Case{noise, "coefC", "-0.5", false},
         }) {
        const auto command = test.make();
        const auto dialog = Dialog(*command);
        DialogDriver ui(*dialog);
        if (std::string(test.field) == "destinationChannel")
            ui.Type("destinationChannel", "1");
        if (std::string(test.field) == "pilotChannel")
            ui.Type("pilotChannel", "1");
        ui.Type(test.field, test.text);
        EXPECT_EQ(ui.Refusal().empty(), test.accepted) << test.field << " " << test.text;
    }
}

TEST(CommandDialogs, AChannelStringThatDoesNotParseBlocksOkAndTheTests)
{
    CHighPassFilter filter;
    CCmdScript script;
    Runs runs;
    const auto dialog = Dialog(filter, {true, &script, runs.Context(ScriptMode::Data)});
    DialogDriver ui(*dialog);
    EXPECT_EQ(ui.Text("channelsLabel"), "Channel Number(s) To Filter (* for all Channels):");
    ui.Type("channels", "1-x");
    EXPECT_EQ(ui.Refusal(), "Invalid channel string");
    ui.Click("runFilter");
    ui.Click("runScript");
    EXPECT_TRUE(runs.runs.empty());
    ui.Type("channels", "1-24");
    EXPECT_TRUE(ui.Ok());
    EXPECT_EQ(filter.m_ChannelSelect.GetText(), "1-24");
    EXPECT_TRUE(filter.m_ChannelSelect.IsSelected(24));
    EXPECT_FALSE(filter.m_ChannelSelect.IsSelected(25));
}

TEST(CommandDialogs, TestButtonsNeedACallbackAndTheScriptTestAScript)
{
    CScaleFilter filter;
    CCmdScript script;
    Runs runs;
    struct Case {
        bool callback;
        CCmdScript* script;
        bool filterShown;
        bool scriptShown;
    };
    for (const Case& test :
         {Case{false, &script, false, false}, Case{true, nullptr, true, false}, Case{true, &script, true, true}}) {
        const auto dialog =
            Dialog(filter, {true, test.script, test.callback ? runs.Context(ScriptMode::Data) : ScriptEditContext{}});
        DialogDriver ui(*dialog);
        EXPECT_EQ(ui.IsVisible("runFilter"), test.filterShown);
        EXPECT_EQ(ui.IsVisible("runScript"), test.scriptShown);
    }
}

TEST(CommandDialogs, KeysStepAndTestOnlyWhereTheyAreNotTyped)
{
    CHighPassFilter filter;
    filter.m_lfCutFrq = 10;
    CCmdScript script;
    Runs runs;
    const auto dialog = Dialog(filter, {true, &script, runs.Context(ScriptMode::Display)});
    DialogDriver ui(*dialog);
    ui.Screenshot("low_cut_filter");
    EXPECT_EQ(ui.Text("runFilter"), "Test Filter");

    // Typed into an edit, a range is only a range.
    ui.Type("channels", "1-24");
    EXPECT_EQ(filter.m_lfCutFrq, 10);
    EXPECT_TRUE(runs.runs.empty());

    FocusButton(ui);
    ui.Press(Qt::Key_Plus);
    const double once = filter.m_lfCutFrq;
    EXPECT_GT(once, 10);
    EXPECT_EQ(ui.Text("cutFrequency"), fmt::format("{:.3f}", once));
    // The second parameter with Ctrl: the roll-off.
    ui.Press(Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(ui.Text("rollOff"), "48dB");

    ui.Press(Qt::Key_Slash);
    ui.Press(Qt::Key_Asterisk);
    ASSERT_EQ(runs.runs.size(), 2u);
    EXPECT_EQ(runs.runs[0].command, &filter);
    EXPECT_EQ(runs.runs[0].script, nullptr);
    EXPECT_EQ(runs.runs[1].script, &script);
    // The test ran what was entered.
    EXPECT_EQ(filter.m_ChannelSelect.GetText(), "1-24");
}

TEST(CommandDialogs, CancelLeavesTheCommandAsItWasAfterStepsAndEnableClicks)
{
    QWidget parent;
    HeldFunctionKeys keys;
    ProcessingDialogs dialogs(parent, keys);
    CSpikeFilter filter;
    filter.m_lfThresholdInMV = 5;
    ModalWindows windows;
    windows.OnDialog([](DialogDriver& ui) {
        EXPECT_EQ(ui.Caption(), "Spike Filter");
        ui.Click("enable");
        FocusButton(ui);
        ui.Press(Qt::Key_Plus, Qt::ShiftModifier);
        EXPECT_NE(ui.Text("threshold"), "5");
        ui.Cancel();
    });
    EXPECT_FALSE(EditWithDialog(dialogs, filter, true));
    EXPECT_EQ(filter.m_lfThresholdInMV, 5);
    EXPECT_TRUE(filter.GetEnable());
}

TEST(NoiseSuppressionDlg, ComputeTakesAnyAAndCButOkDoesNot)
{
    CNoiseSuppressionFilter filter;
    int reads = 0;
    ThresholdGraphSource graph;
    graph.halfAcquisitionSamples = 500;
    graph.offerCompute = true;
    // No shot in memory: the fit has nothing to work on, and the entries stand.
    graph.withCurrentBlock = [&reads](const auto&) {
        ++reads;
        return false;
    };
    CNoiseSuppressionMultiChannelDlg dialog(filter, graph, {});
    DialogDriver ui(dialog);
    ui.Screenshot("noise_suppression");
    EXPECT_TRUE(ui.IsVisible("hideGraph"));
    ui.SetChecked("autoPlot");
    EXPECT_FALSE(ui.IsVisible("hideGraph"));

    ui.Type("coefA", "-2");
    ui.Type("coefC", "-3");
    ui.TakeMessages();
    ui.Click("compute");
    EXPECT_TRUE(ui.TakeMessages().empty());
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(filter.m_lfThresholdFunctionCoefA, -2);
    EXPECT_THAT(ui.Refusal(), HasSubstr("between 0 and"));
}

TEST(NoiseSuppressionDlg, WithoutAUsableShotTheComputeButtonIsHidden)
{
    CNoiseSuppressionFilter filter;
    CNoiseSuppressionMultiChannelDlg dialog(filter, {}, {});
    DialogDriver ui(dialog);
    EXPECT_FALSE(ui.IsVisible("compute"));
}

// The fit gives C nine decimals and more: every digit is in view, with the cursor at either end.
TEST(NoiseSuppressionDlg, ShowsTheWholeValueOfEachCoefficient)
{
    CNoiseSuppressionFilter filter;
    filter.m_lfAutoAdjustTresholdOffset = 1.5257483480;
    filter.m_lfThresholdFunctionCoefA = 0.000123456789;
    CNoiseSuppressionMultiChannelDlg dialog(filter, {}, {});
    DialogDriver ui(dialog);
    for (const char* name : {"coefC", "coefA"}) {
        auto& edit = ui.Find<QLineEdit>(name);
        ASSERT_GE(edit.text().size(), 11) << name << " " << edit.text().toStdString();
        const auto cursorX = [&] { return edit.inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(); };
        edit.setCursorPosition(0);
        const QPoint firstCharacter(cursorX() + 1, edit.height() / 2);
        edit.setCursorPosition(static_cast<int>(edit.text().size()));
        EXPECT_EQ(edit.cursorPositionAt(firstCharacter), 0) << name << ": the start scrolled out of view";
        EXPECT_LT(cursorX(), edit.width()) << name;
    }
}
