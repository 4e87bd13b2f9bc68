// The dialogs with which the network is tuned, the boards' loader updated and a board's memory read.

#include "core/settings/registry.h"
#include "dialogs/network/debugger_dlg.h"
#include "dialogs/network/flash_dialogs.h"
#include "dialogs/network/network_commands.h"
#include "dialogs/network/network_tuning_dlg.h"
#include "platform/drives.h"
#include "platform/file.h"
#include "sim/boards/board/board.h"
#include "simulated_boards.h"

using namespace testing;

TEST(NetworkTuning, TakesOnlyValuesInRangeAndOffersTheDefaultsOfTheMode)
{
    NetworkTuningParams tuning;
    CNetworkTuning wired(tuning, false);
    DialogDriver ui(wired);
    ui.Screenshot("network_tuning");
    EXPECT_FALSE(ui.IsVisible("restoreWireless"));
    for (const char* refused : {"0", "10001"}) {
        ui.Type("downloadSpeed", refused);
        EXPECT_NE(ui.Refusal(), "") << refused;
    }
    EXPECT_EQ(tuning, NetworkTuningParams());
    ui.Type("downloadSpeed", "500");
    ui.Type("routingDelay", "0");
    EXPECT_TRUE(ui.Ok());
    EXPECT_EQ(tuning.m_nNetworkSpeedInKbPerSec, 500);
    EXPECT_EQ(tuning.m_nRoutingDelayInMSec, 0);

    CNetworkTuning wireless(tuning, true);
    DialogDriver wirelessUi(wireless);
    wirelessUi.Screenshot("network_tuning_wireless");
    wirelessUi.Click("restoreWireless");
    EXPECT_EQ(tuning.m_nNetworkSpeedInKbPerSec, 500); // only OK takes them
    EXPECT_TRUE(wirelessUi.Ok());
    EXPECT_EQ(tuning, NetworkTuningParams(true));
}

TEST(NetworkTuning, TheCommandStoresAndSendsTheValuesAndHonoursOldLoaders)
{
    Boards boards("--line 2 --running");
    CInitInfo& config = boards.system.config;
    {
        ModalWindows modal;
        modal.OnDialog([](DialogDriver& ui) {
            EXPECT_TRUE(ui.IsEnabled("customPacket"));
            ui.Type("ackTimeOut", "250");
            EXPECT_TRUE(ui.Ok());
        });
        EXPECT_TRUE(EditNetworkTuning(nullptr, config, &boards.Driver()));
    }
    EXPECT_EQ(config.m_Tuning.m_nTxAckTimeOutInMSec, 250);
    int stored = 0;
    EXPECT_TRUE(RegQueryInt(kProductVersionKey, "TxAckTimeOutInMSec", stored, true));
    EXPECT_EQ(stored, 250);
    // The boards run with it: their blocks say so.
    ASSERT_TRUE(boards.Driver().Status().GetQuarvelExtendedInfo());
    EXPECT_EQ(boards.Driver().Status().Records().Info(0, 1).tuning.m_nTxAckTimeOutInMSec, 250);

    // Every loader older than the custom packet.
    boards.Set("set 1 1 loader-major 2");
    boards.Set("set 1 2 loader-major 2");
    ASSERT_TRUE(boards.Driver().Status().GetQuarvelExtendedInfo());
    ModalWindows modal;
    modal.OnDialog([](DialogDriver& ui) {
        EXPECT_FALSE(ui.IsEnabled("customPacket"));
        ui.Cancel();
    });
    EXPECT_FALSE(EditNetworkTuning(nullptr, config, &boards.Driver()));
}

namespace {

// How often the boards were told to take a new program.
int Uploads(Boards& boards)
{
    return std::stoi(boards.system.boards.Command("count 1 1 4 1"));
}

std::string WriteFile(const std::string& stored, ByteSpan contents)
{
    EXPECT_TRUE(WriteWholeFile(ResolvePath(stored), contents));
    return stored;
}

} // namespace

TEST(LoaderUpdate, SendsOnlyAFileWithTheLoadersHeaderAndOnlyWhenConfirmed)
{
    Boards boards("--line 2 --running");
    const std::string good = StandInProgramFile();
    const std::string bad = WriteFile("C:\\notes.exe", AsBytes("just some text, twenty bytes or more"));
    const std::string empty = WriteFile("C:\\empty.exe", {});
    WriteRegSectionString(kFlashSection, "LastFile", good);

    CFlashBunerDlg burner(&boards.Driver());
    DialogDriver ui(burner);
    EXPECT_EQ(ui.Text("updateFile"), good);
    EXPECT_EQ(ui.Text("status"), "Ready");
    EXPECT_TRUE(ui.IsEnabled("startBurning"));
    ui.Screenshot("loader_update");

    ui.Type("updateFile", bad);
    EXPECT_FALSE(ui.IsEnabled("startBurning"));
    EXPECT_EQ(GetRegSectionString(kFlashSection, "LastFile"), good);

    ui.Type("updateFile", good);
    ui.Answer(BoxAnswer::No);
    ui.Click("startBurning");
    EXPECT_EQ(burner.Outcome(), CFlashBunerDlg::Result::NothingSent);
    EXPECT_EQ(Uploads(boards), 0);

    constexpr std::string_view kNoFile =
        "Ready - You must select a valid Update File to enable the Start Burning button";
    constexpr std::string_view kWrongFile =
        "Ready - You must select a valid Update File in order to enable the Start Burning button";
    const struct {
        std::string file;
        std::vector<std::string> boxes;
        std::string_view status;
    } refused[] = {
        {bad, {bad + "\nis not a compatible flash update file"}, kWrongFile},
        {empty, {empty + "\nis empty"}, kNoFile},
        {"C:\\missing.exe", {"C:\\missing.exe\ncannot be open"}, kNoFile},
        {"", {}, kNoFile}, // as on the first update, which has no file to offer
    };
    for (const auto& c : refused) {
        WriteRegSectionString(kFlashSection, "LastFile", c.file);
        CFlashBunerDlg refusing(&boards.Driver());
        DialogDriver refusingUi(refusing);
        EXPECT_EQ(refusingUi.TakeMessages(), c.boxes) << c.file;
        EXPECT_FALSE(refusingUi.IsEnabled("startBurning")) << c.file;
        EXPECT_EQ(refusingUi.Text("status"), c.status) << c.file;
    }
    EXPECT_EQ(Uploads(boards), 0);
}

TEST(LoaderUpdate, BegunDuringThePollingItCompletesAndTheControllerThenEnds)
{
    Boards boards("--line 2 --running");
    WriteRegSectionString(kFlashSection, "LastFile", StandInProgramFile());
    ASSERT_TRUE(boards.Driver().CreateStatusPollingThread());
    bool armed = true;
    bool closed = false;
    std::vector<bool> arming;
    const BiosUpdateHooks hooks{.armed = [&] { return armed; },
                                .setArmed = [&](bool arm) { arming.push_back(armed = arm); },
                                .closeController = [&] { closed = true; }};
    {
        // Cancelled in the explanation: the boards stay disarmed until the burner has run.
        ModalWindows modal;
        modal.OnDialog([](DialogDriver& ui) { ui.Cancel(); });
        UpdateBoardBios(nullptr, boards.Driver(), boards.system.config, hooks);
    }
    EXPECT_EQ(arming, std::vector{false});
    EXPECT_FALSE(closed);

    ModalWindows modal;
    modal.OnDialog([](DialogDriver& splash) {
        EXPECT_EQ(splash.Items("warnings").front(), "Do not proceed unless directed by the factory.");
        splash.Screenshot("loader_update_explanation");
        EXPECT_TRUE(splash.Ok());
    });
    modal.OnDialog([](DialogDriver& ui) {
        ui.Answer(BoxAnswer::Yes);
        ui.OnDialog([](DialogDriver& check) {
            EXPECT_EQ(check.Caption(), "Veduv Burner");
            check.Screenshot("loader_update_led");
            check.Ok();
        });
        ui.Click("startBurning");
        EXPECT_FALSE(ui.IsEnabled("cancel"));
        EXPECT_TRUE(Shows(ui, "status", "Estimated Burning Time Remaining: 10 s"));
        EXPECT_TRUE(Eventually([&] { return !ui.IsOpen(); }));
    });
    EXPECT_TRUE(boards.Driver().PowersDownAtExit());
    UpdateBoardBios(nullptr, boards.Driver(), boards.system.config, hooks);
    EXPECT_TRUE(closed);
    EXPECT_EQ(Uploads(boards), 1);
    EXPECT_EQ(boards.system.boards.Command("get 1 2 has-stand-in"), "1");
    // The boards start their new loader when the operator powers them off: the controller leaves them on as it ends.
    EXPECT_FALSE(boards.Driver().PowerDownAtExit());
    EXPECT_EQ(boards.system.boards.Command("count 1 1 5 6"), "0");
    EXPECT_THAT(modal.TakeMessages(), Contains(StartsWith("The Program will exit.\nYou must manually power off all")));
}

TEST(LoaderUpdate, AFailedUploadKeepsTheBurnerOpenAndTellsHowToTryAgain)
{
    Boards boards("--line 2 --running");
    WriteRegSectionString(kFlashSection, "LastFile", StandInProgramFile());
    boards.Set("set 1 2 bad-checksums 99");
    bool closed = false;
    ModalWindows modal;
    modal.OnDialog([](DialogDriver& splash) { EXPECT_TRUE(splash.Ok()); });
    modal.OnDialog([](DialogDriver& ui) {
        ui.Answer(BoxAnswer::Yes);
        ui.Click("startBurning");
        EXPECT_TRUE(Eventually([&] { return ui.IsEnabled("cancel"); }));
        EXPECT_TRUE(ui.IsOpen());
        EXPECT_EQ(ui.Text("status"), "Ready");
        ui.Click("cancel");
    });
    UpdateBoardBios(nullptr, boards.Driver(), boards.system.config, {.closeController = [&] { closed = true; }});
    EXPECT_TRUE(closed);
    EXPECT_THAT(modal.TakeMessages(), Contains(StartsWith("Program could not download the updated bios.\n")));
}

TEST(Debugger, ReadsTheBoardsMemoryRegistersAndTasks)
{
    Boards boards("--line 1 --line 1 --line 2 --running");
    ShowBoardDebugger(nullptr, boards.Driver());
    ShowBoardDebugger(nullptr, boards.Driver());
    CDebuggerDlg* dialog = OpenDialog<CDebuggerDlg>();
    ASSERT_TRUE(dialog);
    DialogDriver ui(*dialog);

    dialog->Select({2, 1});
    ui.Type("words", "351");
    ui.Type("address", "1f0");
    ui.Click("readNow");
    EXPECT_NE(ui.TakeMessages(), std::vector<std::string>{});
    ui.Type("words", "9");
    ui.Click("readNow");
    std::string words;
    for (std::uint32_t address = 0x1f0; address < 0x1f0 + 9; ++address)
        words += fmt::sprintf(address == 0x1f0 + 7   ? "%08x\n"
                              : address == 0x1f0 + 8 ? "%08x"
                                                     : "%08x ",
                              sim::MemoryWord(3, 2, address));
    ASSERT_TRUE(Shows(ui, "output", words)) << ui.Text("output");
    EXPECT_EQ(ui.Text("heading"), "");

    ui.Click("registers");
    ASSERT_TRUE(Shows(ui, "output", "00011800 00000010 00000020 0000813f 00000100 000000a1 000000a2"));
    EXPECT_EQ(ui.Text("heading"), " MODE1    MODE2    IRPTL    IMASK    MASKP    USTAT1   USTAT2");

    ui.Click("tasks");
    ASSERT_TRUE(Shows(ui, "output", "Total"));
    EXPECT_THAT(ui.Text("output"), HasSubstr("Acq Interface"));
    ui.Screenshot("debugger");

    // A full table of 63 tasks fits whole: a line for each, and the total.
    boards.Set("set 3 2 tasks 63");
    ui.Click("tasks");
    EXPECT_TRUE(Eventually([&] { return std::ranges::count(ui.Text("output"), '\n') == 63 + 1; })) << ui.Text("output");
    EXPECT_THAT(ui.Text("output"), HasSubstr("\nTotal "));

    // Repeated without pause, it follows the board.
    ui.Type("period", "0");
    ui.SetChecked("autoRepeat");
    boards.Set("set 3 2 stack-used 300");
    EXPECT_TRUE(Shows(ui, "output", "  300"));

    dialog->Select({2, 0});
    ui.Click("previous");
    EXPECT_EQ(dialog->Selection(), (BoardSelection{1, 0}));
}
