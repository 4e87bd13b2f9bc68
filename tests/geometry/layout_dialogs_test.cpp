#include "geometry/layout/channel_remap.h"
#include "geometry/layout/repeater_dlg.h"
#include "model/config/init_info.h"
#include "support/dialogs/dialog_driver.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

CInitInfo System(int lines, int channels)
{
    CInitInfo system;
    system.m_nNumQuarvelLines = lines;
    system.m_nNumChannels = channels;
    return system;
}

RepeaterFlags Boards(std::initializer_list<int> numbers)
{
    RepeaterFlags flags;
    for (const int number : numbers)
        flags[number - 1] = true;
    return flags;
}

} // namespace

TEST(RepeaterList, ParsesListsAndRangesAndRefusesWhatIsNoBoard)
{
    struct Case {
        const char* text;
        std::optional<RepeaterFlags> flags;
        const char* fault;
    };
    for (const Case& c : {
             Case{"1,2,3 ,4   6-12", Boards({1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12}), ""},
             Case{"3-1", Boards({1, 2, 3}), ""},
             Case{"1-3-6", Boards({1, 2, 3, 4, 5, 6}), ""},
             Case{"-5.7", Boards({5, 7}), ""},
             Case{" ", RepeaterFlags{}, ""},
             Case{"132\r\n9", Boards({132}), ""},
             Case{"0", std::nullopt, "0 is not a valid repeater board number"},
             Case{"133", std::nullopt, "133 is not a valid repeater board number"},
             Case{"99999999999999999999", std::nullopt, "99999999999999999999 is not a valid repeater board number"},
             Case{"1;2", std::nullopt, ""},
         }) {
        std::string fault;
        EXPECT_EQ(ParseRepeaterList(c.text, fault), c.flags) << c.text;
        EXPECT_EQ(fault, c.fault) << c.text;
    }
    EXPECT_EQ(FormatRepeaterList(Boards({1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 20})), "1-4,6-12,20");
    EXPECT_EQ(FormatRepeaterList({}), " ");
}

TEST(RepeaterDlg, ARefusedLineStoresNoLineAndAChangeEndsWithOk)
{
    CInitInfo system = System(2, 24);
    system.m_bEnableRouter = true;
    system.m_Lines[1].m_Boards[4].m_bRepeater = true;
    {
        CRepeaterDlg dialog(system);
        DialogDriver ui(dialog);
        ui.Screenshot("repeaters");
        EXPECT_EQ(ui.Text("line1"), " ");
        EXPECT_EQ(ui.Text("line2"), "5");
        ui.Type("line1", "1-3");
        ui.Type("line2", "0");
        const std::string refusal = ui.Refusal();
        EXPECT_THAT(refusal, HasSubstr("0 is not a valid repeater board number"));
        EXPECT_THAT(refusal, HasSubstr("Enter String of the form"));
        EXPECT_FALSE(system.m_Lines[0].m_Boards[0].m_bRepeater);
        ui.Type("line2", "");
        EXPECT_TRUE(ui.Ok());
    }
    EXPECT_TRUE(system.m_Lines[0].m_Boards[2].m_bRepeater);
    EXPECT_FALSE(system.m_Lines[1].m_Boards[4].m_bRepeater);

    CRepeaterDlg unchanged(system);
    DialogDriver ui(unchanged);
    ui.Ok();
    EXPECT_EQ(unchanged.result(), QDialog::Rejected);
}

TEST(RepeaterDlg, FlagsChangedWhileTheModeStaysOffAreNoChange)
{
    CInitInfo system = System(1, 24);
    CRepeaterDlg dialog(system);
    DialogDriver ui(dialog);
    ui.Type("line1", "2");
    ui.Ok();
    EXPECT_FALSE(ui.IsOpen());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(system.m_Lines[0].m_Boards[1].m_bRepeater);
}

TEST(ChannelRemap, AMappingThatDoesNotApplyIsNotKeptAndTheDialogStaysOpen)
{
    CInitInfo system = System(1, 24);
    CChannelRemap dialog(system);
    DialogDriver ui(dialog);
    ui.Screenshot("channel_remap");
    EXPECT_FALSE(ui.IsVisible("cancel"));
    EXPECT_FALSE(ui.IsEnabled("manual"));
    ui.SetChecked("enable");
    ui.SetChecked("manual");
    EXPECT_FALSE(ui.IsEnabled("reverseUnits1"));
    ui.Type("order", "30-1");
    EXPECT_FALSE(ui.Ok());
    EXPECT_FALSE(system.m_bEnableChannelMapping);
    EXPECT_EQ(system.m_strChannelOrder, "");
    ui.Press(Qt::Key_Escape); // the dialog closes only through OK
    EXPECT_TRUE(ui.IsOpen());

    ui.Type("order", "24-1");
    EXPECT_TRUE(ui.Ok());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(system.m_bEnableChannelMapping);
    EXPECT_EQ(system.GetBoardChannelAtPosition(1), 24);
}

TEST(ChannelRemap, ReversalsWhileRemappingStaysOffAreNoChange)
{
    CInitInfo system = System(2, 24);
    system.m_bEnableChannelMapping = false;
    CChannelRemap dialog(system);
    DialogDriver ui(dialog);
    EXPECT_FALSE(ui.IsEnabled("reverseUnits2"));
    system.m_Lines[1].m_bLinesReversed = true; // as if ticked before remapping was switched off
    ui.Ok();
    EXPECT_FALSE(ui.IsOpen());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}
