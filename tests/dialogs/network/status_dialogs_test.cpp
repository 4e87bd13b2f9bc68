// The dialogs that show the boards' status, counters and versions, on simulated boards.

#include "core/settings/hidden_modes.h"
#include "dialogs/network/about_dlg.h"
#include "dialogs/network/board_marker.h"
#include "dialogs/network/net_stat_dlg.h"
#include "dialogs/network/network_commands.h"
#include "dialogs/network/status_dlg.h"
#include "model/params/params.h"
#include "simulated_boards.h"
#include "support/dialogs/dialog_driver.h"
#include "support/frame/fake_frame.h"
#include "support/harness/tools.h"
#include "support/network/simulated_system.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gmock/gmock.h>
#include <set>

using namespace testing;

namespace {

StatusLevel Marker(const DialogDriver& ui, const std::string& name)
{
    return ui.Find<BoardMarker>(name).Level();
}

} // namespace

TEST(StatusDialog, ShowsTheBoardWithAFindingInTheExactWords)
{
    Boards boards;
    const struct {
        const char* change;
        const char* undo;
        const char* text;
        StatusLevel level;
    } cases[] = {
        {"set 2 1 battery 10.49", "set 2 1 battery 12.6", "Battery Voltage low!!!  : 10.5 V\n", StatusLevel::Warning},
        {"set 2 1 battery 9.09", "set 2 1 battery 12.6", "Battery Voltage too low!!!  : 9.1 V\n", StatusLevel::Error},
        {"set 2 1 reversed 1", "set 2 1 reversed 0",
         "Ethernet1 Connection:\tBACKWARD (Connected in Opposite Direction of Controller)\n", StatusLevel::Error},
        {"parameter 2 1 2 333", "", "Selected record length is not set on acquisition unit\n", StatusLevel::Warning},
        {"reset 2 1", "", "Acquisition Board has reset and seismic code is not loaded !!!\n", StatusLevel::Error},
    };
    CParams params;
    bool armed = false;
    boards.Driver().SetStatusSurroundings(
        {.params = [&] { return std::make_shared<const CParams>(params); }, .armed = [&] { return armed; }});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        boards.Set(c.change);
        armed = std::string_view(c.change).starts_with("parameter");
        if (armed)
            params.m_nRecordLen = 4096;
        // As the frame does when the polling asks for the board that it judged.
        ShowConfigurationStatus(nullptr, boards.Driver(), BoardSelection{1, 0});
        ASSERT_TRUE(OpenDialog<CStatusDlg>());
        DialogDriver ui(*OpenDialog<CStatusDlg>());
        EXPECT_TRUE(boards.Driver().StatusState().dialogOpen);
        EXPECT_THAT(ui.Text("title"), StartsWith("LINE 2    BRENLO 1    BOARD 1\n\nBOARD 1 IN LINE"));
        ASSERT_TRUE(Shows(ui, "status", c.text)) << ui.Text("status");
        EXPECT_EQ(Marker(ui, "thisBoard"), c.level);
        EXPECT_EQ(ui.Text("status").find("TO FIX THIS PROBLEM") != std::string::npos, c.level == StatusLevel::Error);
        // While armed, the survey's parameters differ from those of every board.
        if (!armed) {
            EXPECT_EQ(Marker(ui, "boardsBefore"), StatusLevel::Ok);
            EXPECT_EQ(Marker(ui, "boardsAfter"), StatusLevel::Ok);
            if (c.level == StatusLevel::Error)
                ui.Screenshot("board_status");
            // The report's rules and its widest judgements are read without scrolling sideways.
            const auto& text = ui.Find<QPlainTextEdit>("status");
            EXPECT_GE(text.viewport()->width(),
                      text.fontMetrics().horizontalAdvance(QString(111, '-')) + 2 * text.document()->documentMargin());
            // Its values stand in one column, whatever tabs their labels need.
            const QTextCursor lines = text.document()->find("Battery Voltage:\t");
            const auto valueColumn = [&](const char* label) {
                QTextCursor cursor = text.document()->find(label, lines.selectionStart());
                cursor.clearSelection();
                while (text.document()->characterAt(cursor.position()) == '\t')
                    cursor.movePosition(QTextCursor::Right);
                return text.cursorRect(cursor).left();
            };
            for (const char* label : {"Ethernet1 Connection:", "Loader Software Name:", "Network Card:"})
                EXPECT_EQ(valueColumn(label), valueColumn("Battery Voltage:")) << label;

            // From the next board on it is one of those before.
            ui.Click("next");
            EXPECT_TRUE(Eventually([&] { return Marker(ui, "boardsBefore") == c.level; }));
            EXPECT_THAT(ui.Text("title"), HasSubstr("BOARD 2 IN LINE"));
            EXPECT_THAT(ui.Text("status"), HasSubstr("ACQUISITION BOARD OK (No errors detected)"));
        }
        CloseNetworkDialogs();
        EXPECT_FALSE(boards.Driver().StatusState().dialogOpen);
        if (*c.undo)
            boards.Set(c.undo);
    }
}

TEST(StatusDialog, ThePollingOpensItOnTheBoardThatItJudged)
{
    Boards boards;
    FakeFrame frame;
    ASSERT_TRUE(boards.Driver().CreateStatusPollingThread());
    boards.Set("set 2 2 battery 9.09");
    ASSERT_TRUE(Eventually([&] { return !frame.All<FrameMsg::ShowBoardStatus>().empty(); }));
    const FrameMsg::ShowBoardStatus asked = frame.All<FrameMsg::ShowBoardStatus>().front();
    EXPECT_EQ(std::pair(asked.line, asked.board), std::pair(1, 1));
    EXPECT_TRUE(boards.Driver().StatusState().alarm);

    // As the frame answers.
    ShowConfigurationStatus(nullptr, boards.Driver(), BoardSelection{asked.line, asked.board});
    DialogDriver ui(*OpenDialog<CStatusDlg>());
    EXPECT_TRUE(Shows(ui, "status", "Battery Voltage too low!!!  : 9.1 V\n"));
    // Meanwhile the polling waits, and says so.
    frame.Clear();
    EXPECT_FALSE(Eventually([&] { return !frame.All<FrameMsg::ShowBoardStatus>().empty(); }, 1s));
    CloseNetworkDialogs();

    // Two unanswered polls in a row open it on the first board.
    boards.Set("set 2 2 battery 12.6");
    boards.Set("set 1 1 silent 1");
    frame.Clear();
    ASSERT_TRUE(Eventually([&] { return !frame.All<FrameMsg::ShowBoardStatus>().empty(); }));
    const FrameMsg::ShowBoardStatus failed = frame.All<FrameMsg::ShowBoardStatus>().front();
    EXPECT_EQ(std::pair(failed.line, failed.board), std::pair(0, 0));
    EXPECT_TRUE(boards.Driver().StatusState().failure);
}

TEST(StatusDialog, StepsOnlyAmongTheBoardsThatExistAndSaysWhenNoneAnswers)
{
    Boards boards;
    CStatusDlg* dialog = new CStatusDlg(boards.Driver(), {1, 7});
    DialogDriver ui(*dialog);
    EXPECT_EQ(dialog->Selection(), (BoardSelection{1, 1})); // the last board of its line
    ui.Click("next");
    EXPECT_EQ(dialog->Selection(), (BoardSelection{1, 1}));
    ui.Click("previous");
    ui.Click("previous");
    EXPECT_EQ(dialog->Selection(), (BoardSelection{0, 2})); // the last board of the line before
    dialog->Select({0, 0});
    ui.Click("previous");
    EXPECT_EQ(dialog->Selection(), (BoardSelection{0, 0}));

    // The operator finds the board by its power LED.
    ui.Click("blink");
    EXPECT_TRUE(Eventually([&] { return boards.system.boards.Command("count 1 1 5 9") == "1"; }));
    EXPECT_EQ(boards.system.boards.Command("count 1 2 5 9"), "0");

    // Without debugging, no counters.
    EXPECT_FALSE(ui.IsVisible("nonZeroOnly"));
    ASSERT_TRUE(Shows(ui, "status", "Battery Voltage:")) << ui.Text("status");
    EXPECT_THAT(ui.Text("status"), Not(HasSubstr("Port 0 :")));

    for (const char* silence :
         {"set 1 1 silent 1", "set 1 2 silent 1", "set 1 3 silent 1", "set 2 1 silent 1", "set 2 2 silent 1"})
        boards.Set(silence);
    ASSERT_TRUE(Shows(ui, "status", "Could not get status. Check if power is on and ethernet cable connected"));
    for (const char* marker : {"boardsBefore", "thisBoard", "boardsAfter"})
        EXPECT_EQ(Marker(ui, marker), StatusLevel::Error) << marker;
    EXPECT_TRUE(boards.Driver().StatusState().failure);
}

TEST(StatusDialog, ItsCheckBoxesDecideOnClosingWhetherFindingsOpenItAgain)
{
    Boards boards;
    StatusAlarmState& state = boards.Driver().StatusState();
    {
        auto* dialog = new CStatusDlg(boards.Driver(), {});
        DialogDriver ui(*dialog);
        EXPECT_FALSE(ui.IsChecked("noErrors"));
        ui.SetChecked("noErrors");
        EXPECT_TRUE(state.postOnError); // not yet
        ui.Click("ok");
    }
    EXPECT_TRUE(Eventually([&] { return !state.dialogOpen; }));
    EXPECT_FALSE(state.postOnError);
    EXPECT_TRUE(state.postOnWarning);

    TheHiddenModes().debugLevel = 1;
    auto* dialog = new CStatusDlg(boards.Driver(), {});
    DialogDriver ui(*dialog);
    EXPECT_TRUE(ui.IsChecked("noErrors"));
    EXPECT_TRUE(ui.IsVisible("nonZeroOnly"));
    EXPECT_TRUE(Shows(ui, "status", "Port 0 :GoodCmdCount"));
    EXPECT_THAT(ui.Text("status"), HasSubstr("Port 0 :BadCmdCount\t\t\t\t0\n"));
    ui.SetChecked("nonZeroOnly");
    EXPECT_TRUE(Eventually([&] { return ui.Text("status").find("BadCmdCount") == std::string::npos; }));
    EXPECT_THAT(ui.Text("status"), HasSubstr("Port 0 :GoodCmdCount"));
    TheHiddenModes().debugLevel = 0;
}

TEST(EthernetStatistics, ShowsTheCountersThatTheBoardHolds)
{
    Boards boards;
    // The counters of the second port of the last board, which has nothing behind it: those of the first count the
    // board's own answers, and so each question finds them higher.
    boards.Set("counter 2 2 2 1 1"); // tx_bytes, high word
    boards.Set("counter 2 2 2 2 5");
    boards.Set("counter 2 2 2 17 42"); // rx_crc_errors

    ShowEthernetStatistics(nullptr, boards.Driver());
    ShowEthernetStatistics(nullptr, boards.Driver());
    CNetStatDlg* dialog = OpenDialog<CNetStatDlg>();
    ASSERT_TRUE(dialog);
    DialogDriver ui(*dialog);
    EXPECT_EQ(ui.Text("title"), "LINE 1 BRENLO 1 BOARD 1 (SYSTEM BOARD 1)");
    dialog->Select({1, 1});
    EXPECT_EQ(ui.Text("title"), "LINE 2 BRENLO 1 BOARD 2 (SYSTEM BOARD 2)");
    ASSERT_TRUE(Shows(ui, "ethernet2", "tx_bytes=10000000005\n"));
    EXPECT_THAT(ui.Text("ethernet2"), HasSubstr("rx_crc_errors=42\n"));
    EXPECT_THAT(ui.Text("ethernet1"), HasSubstr("rx_crc_errors=0\n"));
    ui.Screenshot("ethernet_statistics");

    ui.Click("next"); // the last board of the last line
    EXPECT_EQ(dialog->Selection(), (BoardSelection{1, 1}));

    // Asked again on demand, and then every interval.
    boards.Set("counter 2 2 2 17 43");
    ui.Click("refreshNow");
    EXPECT_TRUE(Shows(ui, "ethernet2", "rx_crc_errors=43\n"));
    ui.Type("interval", "50");
    ui.SetChecked("autoRefresh");
    boards.Set("counter 2 2 2 17 44");
    EXPECT_TRUE(Shows(ui, "ethernet2", "rx_crc_errors=44\n"));
}

// The places where the values of the version box begin: one when they line up.
std::size_t ValueColumns(DialogDriver& ui)
{
    auto& box = ui.Find<QPlainTextEdit>("boardVersions");
    std::set<int> columns;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next())
        if (const qsizetype lastTab = block.text().lastIndexOf('\t'); lastTab >= 0) {
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + static_cast<int>(lastTab) + 1);
            columns.insert(box.cursorRect(cursor).left());
        }
    return columns.size();
}

TEST(AboutBox, ShowsEachBoardsVersionsAndStepsBoardByBoard)
{
    FirmwareInfo firmware{"STANDIN ", {2, 900}, "SIMLOAD ", {3, 4}, 3, 6, 7};
    const auto lines = [&] { return std::ranges::count(BoardVersionText(firmware), '\n'); };
    EXPECT_EQ(lines(), 5);
    firmware.loaderVersion = {3, 5};
    EXPECT_EQ(lines(), 7);
    EXPECT_THAT(BoardVersionText(firmware), HasSubstr("Veduv Loader Update Count:                  \t\t 7\r\n"));
    firmware.programName = std::string(4, '\0') + "ABCD";
    EXPECT_EQ(BoardVersionText(firmware), "Version undefined");

    Boards boards;
    boards.Set("set 2 1 loader-minor 4");
    CAboutQuarvelDlg dialog(boards.system.config, &boards.Driver());
    DialogDriver ui(dialog);
    EXPECT_EQ(ui.Text("productName"), "Halvorn Quarvel Controller");
    EXPECT_THAT(ui.Text("version"), StartsWith("Version 11.1.69.0     (Build "));
    ui.Click("next");
    ui.Click("next");
    ui.Click("next");
    EXPECT_EQ(dialog.Selection(), (BoardSelection{1, 0}));
    EXPECT_TRUE(Shows(ui, "boardVersions", "Loader Software Version:\t3.4\n"));
    EXPECT_THAT(ui.Text("boardVersions"), Not(HasSubstr("Update Count")));
    ui.Screenshot("about");
    EXPECT_EQ(ValueColumns(ui), 1u);
    ui.Click("previous");
    EXPECT_EQ(dialog.Selection(), (BoardSelection{0, 0})); // the first board of the line before, not its last
    EXPECT_TRUE(Shows(ui, "boardVersions", "Update Count"));
    EXPECT_EQ(ValueColumns(ui), 1u) << "with the update counts too";
}
