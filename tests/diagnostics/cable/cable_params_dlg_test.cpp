#include "core/files/folders.h"
#include "diagnostics/cable/cable_params_dlg.h"
#include "platform/drives.h"
#include "support/dialogs/dialog_driver.h"
#include "widgets/controls/editable_list.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include <filesystem>

namespace {

constexpr int kFrequencyRow = 1, kMassRow = 2;

CGeophoneAndCable UnlockedSet()
{
    CGeophoneAndCable set; // the built-in table
    set.m_CableName = "HVP-14 on the long cable";
    set.m_AcceptancePercent = 10;
    set.m_bLocked = false;
    set.RebuildIndex();
    return set;
}

CMyListCtrl2& List(DialogDriver& ui)
{
    return *ui.Window().findChild<CMyListCtrl2*>("parameters");
}

// Types into a value cell as the operator does: a click picks the row, its digit key opens the cell, Enter keeps the
// text.
bool EditCell(DialogDriver& ui, int row, int column, const std::string& text)
{
    CMyListCtrl2& list = List(ui);
    const QRect name = list.visualRect(list.model()->index(row, 0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, name.center());
    ui.Press(static_cast<Qt::Key>(Qt::Key_0 + column));
    auto* editor = qobject_cast<QLineEdit*>(ui.Window().focusWidget());
    if (editor == nullptr || editor->parentWidget() != list.viewport())
        return false;
    editor->selectAll();
    QTest::keyClicks(editor, QString::fromStdString(text));
    ui.Press(Qt::Key_Return);
    return true;
}

} // namespace

TEST(CableParamsDlg, EditsTheCellsThatItsKindAllowsAndKeepsThemWhenSaved)
{
    std::filesystem::create_directories(ResolvePath("C:\\QV\\CableParams"));
    const CGeophoneAndCable set = UnlockedSet();
    CGeophoneAndCableParamsDlg dialog(set, "C:\\QV\\CableParams");
    DialogDriver ui(dialog);
    ui.Screenshot("cable_params");
    // Every description is read whole, and the value columns are in view beside it.
    const CMyListCtrl2& list = List(ui);
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        const QString text = list.topLevelItem(row)->text(0);
        EXPECT_LT(list.fontMetrics().horizontalAdvance(text), list.columnWidth(0)) << text.toStdString();
    }
    EXPECT_LE(list.header()->length(), list.viewport()->width());
    EXPECT_EQ(ui.Text("cableName"), "HVP-14 on the long cable");
    EXPECT_TRUE(ui.IsEnabled("acceptance"));

    ASSERT_TRUE(EditCell(ui, kFrequencyRow, 1, "10"));
    ASSERT_TRUE(EditCell(ui, kFrequencyRow, 2, "-2 %"));
    EXPECT_TRUE(EditCell(ui, kMassRow, 1, "11"));
    EXPECT_FALSE(EditCell(ui, kMassRow, 2, "1")) << "the mass has a value and no limits";
    EXPECT_FALSE(EditCell(ui, 0, 1, "1")) << "a separator has no values";
    ui.Type("acceptance", "20");
    ui.Type("cableName", "HVP-10");
    ASSERT_TRUE(dialog.SaveFile("C:\\QV\\CableParams\\hvp10.cbl", false));
    ASSERT_TRUE(ui.Ok());
    EXPECT_TRUE(ui.TakeMessages().empty()) << "nothing was edited since the save";

    const CGeophoneAndCable& edited = dialog.Set();
    EXPECT_EQ(edited.m_Entries[kFrequencyRow].value, "10");
    EXPECT_EQ(edited.m_Entries[kFrequencyRow].minimum, "-2%") << "blanks are taken out";
    EXPECT_EQ(edited.m_Entries[kMassRow].value, "11");
    EXPECT_EQ(edited.GetIndexedValue("frequency"), 10);
    EXPECT_EQ(edited.m_AcceptancePercent, 20);
    EXPECT_EQ(edited.m_CableName, "HVP-10");
}

TEST(CableParamsDlg, ALockedSetCannotBeChanged)
{
    CGeophoneAndCable set = UnlockedSet();
    set.m_bLocked = true;
    CGeophoneAndCableParamsDlg dialog(set, "C:\\QV\\CableParams");
    DialogDriver ui(dialog);
    EXPECT_FALSE(ui.IsEnabled("acceptance"));
    EXPECT_FALSE(EditCell(ui, kFrequencyRow, 1, "10"));
}

TEST(CableParamsDlg, SavesAndLoadsAFileAndSaysWhenItCannot)
{
    std::filesystem::create_directories(ResolvePath("C:\\QV\\CableParams"));
    CGeophoneAndCableParamsDlg dialog(UnlockedSet(), "C:\\QV\\CableParams");
    DialogDriver ui(dialog);
    ASSERT_TRUE(EditCell(ui, kFrequencyRow, 1, "40"));
    ASSERT_TRUE(dialog.SaveFile("C:\\QV\\CableParams\\high.cbl", false));
    EXPECT_TRUE(dialog.LoadedOrSaved());
    EXPECT_EQ(dialog.Set().m_FileName, "high.cbl");

    ASSERT_TRUE(EditCell(ui, kFrequencyRow, 1, "4.5"));
    ASSERT_TRUE(dialog.LoadFile("C:\\QV\\CableParams\\high.cbl"));
    EXPECT_EQ(dialog.Set().GetIndexedValue("frequency"), 40);
    EXPECT_EQ(List(ui).CellText(kFrequencyRow, 1), "40");

    // A file that cannot be written or read is reported, and the set stays as it was.
    EXPECT_FALSE(dialog.SaveFile("C:\\QV\\no such folder\\x.cbl", false));
    EXPECT_FALSE(dialog.LoadFile("C:\\QV\\CableParams\\missing.cbl"));
    const auto messages = ui.TakeMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_THAT(messages[0], testing::HasSubstr("Cannot write"));
    EXPECT_EQ(dialog.Set().m_FileName, "high.cbl");
}

// Edits that were not saved never reach the tests, so OK asks as Cancel does: Yes saves them and stays, No closes.
TEST(CableParamsDlg, OkAndCancelAfterAnUnsavedEditAskFirst)
{
    std::filesystem::create_directories(ResolvePath("C:\\QV\\CableParams"));
    for (const bool ok : {false, true}) {
        CGeophoneAndCableParamsDlg dialog(UnlockedSet(), "C:\\QV\\CableParams");
        DialogDriver ui(dialog);
        ASSERT_TRUE(EditCell(ui, kFrequencyRow, 1, "10"));
        const auto close = [&] { ok ? static_cast<void>(ui.Ok()) : ui.Cancel(); };

        ui.Answer(BoxAnswer::Yes);
        const std::string name = ok ? "after_ok" : "after_cancel";
        ui.OnDialog([&](DialogDriver& files) {
            files.Type("fileName", name);
            EXPECT_TRUE(files.Ok());
        });
        close();
        EXPECT_TRUE(ui.IsOpen()) << ok;
        EXPECT_THAT(ui.TakeMessages(), testing::ElementsAre(testing::HasSubstr("Test parameters have been edited.")));
        EXPECT_TRUE(dialog.LoadedOrSaved());
        EXPECT_EQ(dialog.Set().m_FileName, name + ".cbl");
        EXPECT_EQ(dialog.Set().GetIndexedValue("frequency"), 10);

        ASSERT_TRUE(EditCell(ui, kFrequencyRow, 1, "12"));
        ui.Answer(BoxAnswer::No);
        close();
        EXPECT_FALSE(ui.IsOpen()) << ok;
        EXPECT_EQ(ui.TakeMessages().size(), 1u);
        EXPECT_EQ(dialog.Set().GetIndexedValue("frequency"), 10) << "the edit that was not saved is not taken";
    }
}

// The editor works on a copy: only a file loaded in it replaces the survey's set, which is then written with the
// survey.
TEST(CableParamsDlg, TheLiveSetTakesOnlyALoadedOrSavedSet)
{
    std::filesystem::create_directories(ResolvePath(MakeParamsFilePath("CableParams")));
    CGeophoneAndCable high = UnlockedSet();
    high.m_Entries[kFrequencyRow].value = "40";
    ASSERT_TRUE(high.WriteCableFile(ResolvePath(MakeParamsFilePath("CableParams\\high.cbl"))));
    for (const bool load : {false, true}) {
        CGeophoneAndCable live = UnlockedSet();
        int written = 0;
        ModalWindows windows;
        windows.OnDialog([&](DialogDriver& ui) {
            ASSERT_TRUE(EditCell(ui, kFrequencyRow, 1, "10"));
            auto& dialog = dynamic_cast<CGeophoneAndCableParamsDlg&>(ui.Window());
            if (load) {
                ASSERT_TRUE(dialog.LoadFile(MakeParamsFilePath("CableParams\\high.cbl")));
            } else {
                // The edit is lost: its question is answered No.
                ui.Answer(BoxAnswer::No);
            }
            ui.Click("ok");
            EXPECT_FALSE(ui.IsOpen());
        });
        EXPECT_EQ(OpenCableParametersDialog(
                      live, [&] { ++written; }, nullptr),
                  load);
        EXPECT_EQ(written, load ? 1 : 0);
        EXPECT_EQ(live.m_Entries[kFrequencyRow].value, load ? "40" : "14");
        EXPECT_EQ(live.m_FileName, load ? "high.cbl" : "");
    }
}
