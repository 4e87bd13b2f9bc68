#include "dialogs/processing/filter_list_dlg.h"
#include "dialogs/processing/hot_key_message.h"
#include "dialogs/processing/processing_dialogs.h"
#include "dialogs/processing/select_script_dlg.h"
#include "processing/commands/frequency_filters.h"
#include "processing/commands/simple_filters.h"
#include "support/dialogs/dialog_driver.h"

#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace {

std::unique_ptr<CGenericCmd> LowCut(double hz)
{
    auto filter = std::make_unique<CHighPassFilter>();
    filter->m_lfCutFrq = hz;
    return filter;
}

CCmdScript Script(const std::string& name, std::initializer_list<double> cuts)
{
    CCmdScript script;
    script.SetName(name);
    for (const double hz : cuts)
        script.Add(LowCut(hz));
    return script;
}

std::vector<double> Cuts(const CCmdScript& script)
{
    std::vector<double> cuts;
    for (const auto& command : script)
        if (const auto* filter = dynamic_cast<const CFrequencyFilter*>(command.get()))
            cuts.push_back(filter->m_lfCutFrq);
        else
            cuts.push_back(-1);
    return cuts;
}

void SelectCommands(DialogDriver& ui, std::initializer_list<int> rows)
{
    auto& list = ui.Find<QListWidget>("commands");
    list.clearSelection();
    for (const int row : rows)
        list.item(row)->setSelected(true);
    list.setFocus();
}

struct Editor : testing::Test {
    QWidget parent;
    HeldFunctionKeys keys;
    ProcessingDialogs dialogs{parent, keys};
};

} // namespace

TEST_F(Editor, AddsAStandardCommandThroughItsDialogAndDropsItOnCancel)
{
    CCmdScript script = Script("A", {});
    CFilterListDlg dialog(script, nullptr, {}, dialogs);
    DialogDriver ui(dialog);
    ui.Screenshot("script_editor");
    EXPECT_EQ(ui.Items("available").size(), 10u);

    ui.OnDialog([](DialogDriver& filter) {
        EXPECT_EQ(filter.Caption(), "Low Cut Filter");
        filter.Cancel();
    });
    ui.Click("add");
    EXPECT_TRUE(script.IsEmpty());

    ui.OnDialog([](DialogDriver& filter) {
        filter.Type("cutFrequency", "10");
        filter.Type("channels", "1-12");
        EXPECT_TRUE(filter.Ok());
    });
    ui.Find<QListWidget>("available").setFocus();
    ui.Press(Qt::Key_Return);
    ASSERT_EQ(script.GetCount(), 1);
    EXPECT_EQ(Cuts(script), std::vector<double>{10});
    EXPECT_EQ(ui.Items("commands").size(), 1u);
    EXPECT_TRUE(ui.IsOpen());
}

TEST_F(Editor, InsertGoesBeforeTheLastSelectedAndMovesStopAtTheEnds)
{
    CCmdScript script = Script("A", {1, 2, 3});
    CFilterListDlg dialog(script, nullptr, {}, dialogs);
    DialogDriver ui(dialog);
    ui.OnDialog([](DialogDriver& filter) {
        filter.Type("cutFrequency", "9");
        EXPECT_TRUE(filter.Ok());
    });
    SelectCommands(ui, {0, 2});
    ui.Find<QListWidget>("available").setFocus();
    ui.Press(Qt::Key_Insert);
    EXPECT_EQ(Cuts(script), (std::vector<double>{1, 2, 9, 3}));

    SelectCommands(ui, {0});
    ui.Click("moveUp");
    EXPECT_EQ(Cuts(script), (std::vector<double>{1, 2, 9, 3}));
    ui.Press(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Cuts(script), (std::vector<double>{2, 1, 9, 3}));
    SelectCommands(ui, {3});
    ui.Click("moveDown");
    EXPECT_EQ(Cuts(script), (std::vector<double>{2, 1, 9, 3}));
}

TEST_F(Editor, RemovingTheLastCommandsSelectsTheNewLast)
{
    CCmdScript script = Script("A", {1, 2, 3, 4});
    CFilterListDlg dialog(script, nullptr, {}, dialogs);
    DialogDriver ui(dialog);
    SelectCommands(ui, {2, 3});
    ui.Answer(BoxAnswer::No);
    ui.Click("remove");
    EXPECT_EQ(script.GetCount(), 4);
    ui.Answer(BoxAnswer::Yes);
    ui.Press(Qt::Key_Delete);
    EXPECT_EQ(Cuts(script), (std::vector<double>{1, 2}));
    EXPECT_EQ(ui.Find<QListWidget>("commands").selectedItems().size(), 1);
    EXPECT_TRUE(ui.Find<QListWidget>("commands").item(1)->isSelected());

    SelectCommands(ui, {0, 1});
    ui.Answer(BoxAnswer::Yes);
    ui.Click("remove");
    EXPECT_TRUE(script.IsEmpty());
    EXPECT_FALSE(ui.IsEnabled("properties"));
    EXPECT_FALSE(ui.IsEnabled("remove"));
}

TEST_F(Editor, ExistingScriptsFollowTheStandardKindsAndReplaceKeepsTheTypedName)
{
    CCmdScriptArray existing;
    existing.Add(std::make_unique<CCmdScript>(Script("First", {5, 6})));
    CCmdScript script = Script("Mine", {1});
    {
        CFilterListDlg dialog(script, nullptr, {ScriptMode::Data, {}, &existing}, dialogs);
        DialogDriver ui(dialog);
        ui.SetChecked("showExisting");
        ASSERT_EQ(ui.Items("available").size(), 11u);
        ui.Find<QListWidget>("available").setCurrentRow(10);
        ui.Click("add");
        EXPECT_EQ(Cuts(script), (std::vector<double>{1, 5, 6}));

        ui.Type("name", "Renamed");
        ui.Click("replace");
        EXPECT_EQ(Cuts(script), (std::vector<double>{5, 6}));
        EXPECT_TRUE(ui.Ok());
        EXPECT_EQ(script.GetName(), "Renamed");
    }
    // The choice is remembered for the next opening.
    CFilterListDlg again(script, nullptr, {ScriptMode::Data, {}, &existing}, dialogs);
    DialogDriver ui(again);
    EXPECT_TRUE(ui.IsChecked("showExisting"));
    ui.SetChecked("showExisting", false);
}

TEST_F(Editor, TheNameMustBeUniqueInItsList)
{
    CCmdScriptArray list;
    list.Add(std::make_unique<CCmdScript>(Script("Taken", {1})));
    list.Add(std::make_unique<CCmdScript>(Script("Mine", {1})));
    CCmdScript script = *list.GetAt(1);
    CFilterListDlg dialog(script, &list, {}, dialogs);
    DialogDriver ui(dialog);
    ui.Type("name", "");
    EXPECT_EQ(ui.Refusal(), "Script name can not be blank.\nPlease choose a unique name");
    EXPECT_EQ(ui.Focused(), "name");
    ui.Type("name", "Taken");
    EXPECT_EQ(ui.Refusal(), "Script name Taken already exist.\nPlease choose a unique name");
    ui.Type("name", "Mine");
    EXPECT_EQ(ui.Refusal(), "");

    // Without a list any name goes, after a warning for a script without commands.
    CCmdScript empty;
    CFilterListDlg free(empty, nullptr, {}, dialogs);
    DialogDriver other(free);
    other.Find<QWidget>("name").setFocus();
    EXPECT_TRUE(other.Ok());
    EXPECT_THAT(other.TakeMessages(), ElementsAre("Warning: Script does not contains any filters or commands.\n"));
}

TEST_F(Editor, PlusStepsTheSelectedCommandsAndAltTestsTheScriptInDisplayMode)
{
    CCmdScript script = Script("A", {10, 20});
    int runs = 0;
    const ScriptEditContext context{ScriptMode::Display, [&runs](int, CCmdScript* tested, CGenericCmd*) {
                                        EXPECT_NE(tested, nullptr);
                                        return ++runs;
                                    }};
    CFilterListDlg dialog(script, nullptr, context, dialogs);
    DialogDriver ui(dialog);
    SelectCommands(ui, {0, 1});
    ui.Press(Qt::Key_Plus);
    const std::vector<double> cuts = Cuts(script);
    EXPECT_GT(cuts[0], 10);
    EXPECT_GT(cuts[1], 20);
    EXPECT_EQ(runs, 0);
    ui.Press(Qt::Key_Minus, Qt::AltModifier);
    EXPECT_EQ(Cuts(script), (std::vector<double>{10, 20}));
    EXPECT_EQ(runs, 1);
    ui.Press(Qt::Key_Asterisk);
    EXPECT_EQ(runs, 2);
}

TEST_F(Editor, TheHelpShowsTheEditorsKeys)
{
    const std::string help = CFilterListDlg::HelpText();
    EXPECT_EQ(help.substr(0, 71), std::string(69, '*') + "\r\n");
    EXPECT_NE(help.find("\r\nUse / to test selected filters\r\n"), std::string::npos);
}

TEST_F(Editor, RemovingScriptsFromTheChoiceKeepsASelection)
{
    CCmdScriptArray list;
    for (const char* name : {"One", "Two", "Three"})
        list.Add(std::make_unique<CCmdScript>(Script(name, {1})));
    list.SeekTo(1);
    CSelectScriptDlg dialog(list, {}, dialogs);
    DialogDriver ui(dialog);
    ui.Screenshot("select_script");
    EXPECT_EQ(ui.Text("scripts"), list.GetAt(1)->GetSummaryText());

    ui.Answer(BoxAnswer::Yes);
    ui.Press(Qt::Key_Delete);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(ui.Text("scripts"), list.GetAt(0)->GetSummaryText());
    EXPECT_EQ(ui.Text("summary"), list.GetAt(0)->GetSummaryText());

    for (int left = 2; left > 0; --left) {
        ui.Answer(BoxAnswer::Yes);
        ui.Click("remove");
    }
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(ui.Text("summary"), "NO SCRIPT SELECTED");
    EXPECT_FALSE(ui.IsEnabled("properties"));
    EXPECT_FALSE(ui.IsEnabled("autoRun"));
    EXPECT_TRUE(ui.Ok());
    EXPECT_EQ(dialog.Chosen(), nullptr);
}

TEST_F(Editor, ANewScriptIsEditedBeforeItJoinsTheList)
{
    CCmdScriptArray list;
    CSelectScriptDlg dialog(list, {}, dialogs);
    DialogDriver ui(dialog);
    ui.OnDialog([](DialogDriver& editor) { editor.Cancel(); });
    ui.Click("create");
    EXPECT_TRUE(list.IsEmpty());
    ui.OnDialog([](DialogDriver& editor) {
        editor.Type("name", "New");
        editor.OnDialog([](DialogDriver& filter) { EXPECT_TRUE(filter.Ok()); });
        editor.Click("add");
        EXPECT_TRUE(editor.Ok());
    });
    ui.Click("create");
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAt(0)->GetName(), "New");
    EXPECT_TRUE(ui.Ok());
    EXPECT_EQ(dialog.Chosen(), list.GetAt(0));
    EXPECT_EQ(list.GetPosition(), 0);
}

TEST(HotKeyMessage, StaysWhileItsKeyIsHeldAndReplacesItsText)
{
    QWidget parent;
    parent.resize(800, 600);
    parent.show();
    HeldFunctionKeys keys;
    HotKeyMessage message(keys);

    QTest::keyPress(&parent, Qt::Key_F1);
    EXPECT_TRUE(keys.IsHeld(0));
    EXPECT_TRUE(message.Show(parent, "Low Cut Filter: Cut Frequency: 10.3", {0, -1, -1, -1, -1}));
    QTest::qWait(3 * CStringDialog::kPollMs);
    EXPECT_TRUE(message.IsOpen());
    EXPECT_TRUE(message.Show(parent, "second", {0, -1, -1, -1, -1}));
    EXPECT_EQ(message.Text(), "second");
    EXPECT_EQ(parent.findChildren<CStringDialog*>().size(), 1);

    QTest::keyRelease(&parent, Qt::Key_F1);
    QTest::qWait(3 * CStringDialog::kPollMs);
    EXPECT_FALSE(message.IsOpen());

    parent.setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(message.Show(parent, "hidden", {0, -1, -1, -1, -1}));
    EXPECT_FALSE(message.IsOpen());
}
