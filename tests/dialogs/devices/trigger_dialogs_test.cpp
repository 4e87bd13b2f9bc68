#include "dialogs/devices/self_trigger_dlg.h"
#include "dialogs/devices/trigger_options_dlg.h"
#include "platform/settings.h"
#include "sim/serial/serial_boxes.h"
#include "support/devices/device_station.h"
#include "support/dialogs/dialog_driver.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Two lines of three units with one board each.
struct Station : DeviceStation {
    Station()
    {
        config.m_nNumQuarvelLines = 2;
        for (CBrenloSegment& line : std::span(config.m_Lines).first(2)) {
            line.m_nNumQuarvels = line.m_nNumSlaves = line.m_nNumBrenlos = 3;
            line.m_nNumChannels = 3 * kChannelsPerBoard;
            for (int unit = 0; unit < 3; ++unit) {
                line.m_Boards[unit].m_nChannels = kChannelsPerBoard;
                line.m_Units[unit].m_nNumBoards = 1;
            }
        }
        config.m_nNumChannels = 6 * kChannelsPerBoard;
    }

    CParams& Live() { return params.Live(); }
};

TEST(TriggerOptions, StoresTheHoldoffInHundredthsAndChecksTheMasterTrigger)
{
    Station station;
    {
        CTriggerOptionsDlg dialog(station.devices);
        DialogDriver ui(dialog);
        ui.Screenshot("trigger_options");
        ui.Type("holdoff", "0.125");
        ui.Type("masterLine", "3");
        EXPECT_EQ(ui.Refusal(), "Error: invalid line # - must between 1 and 2");
        EXPECT_EQ(ui.Focused(), "masterLine");
        ui.Type("masterLine", "2");
        ui.Type("masterUnit", "4");
        EXPECT_EQ(ui.Refusal(), "Error: invalid Brenlos # - must between 1 and 3");
        ui.Type("masterUnit", "3");
        ui.Choose("armMode", "Manual");
        EXPECT_TRUE(ui.Ok());
    }
    const CParams& params = station.Live();
    EXPECT_EQ(params.m_iTriggerHoldoff, 13);
    EXPECT_EQ(std::pair(params.m_iMasterTriggerQuarvelLine, params.m_iMasterTriggerBrenloId), std::pair(2, 3));
    EXPECT_FALSE(params.m_bAutoArm);

    CTriggerOptionsDlg again(station.devices);
    DialogDriver ui(again);
    EXPECT_EQ(ui.Text("holdoff"), "0.13");
    ui.Cancel();
}

TEST(TriggerOptions, TheAdvancedTriggerNeedsChannelsFromItsSetup)
{
    Station station;
    CTriggerOptionsDlg dialog(station.devices);
    DialogDriver ui(dialog);
    EXPECT_FALSE(ui.IsEnabled("setup"));
    ui.Choose("triggerMode", "Advanced Self-Trigger");
    EXPECT_FALSE(ui.IsEnabled("autoTriggerLimit"));
    EXPECT_EQ(ui.Refusal(), "Advanced-Trigger is ON but no channel is selected");
    EXPECT_EQ(ui.Focused(), "setup");

    ui.OnDialog([](DialogDriver& setup) {
        EXPECT_EQ(setup.Caption(), "Event Trigger Parameters");
        setup.Type("orChannels", "1-4.9");
        EXPECT_TRUE(setup.Ok());
    });
    ui.Click("setup");
    EXPECT_TRUE(ui.Ok());
    const CParams& params = station.Live();
    EXPECT_EQ(params.m_triggerMode, TriggerMode::AdvancedSelf);
    EXPECT_THAT(params.m_SelfTriggerChanls, ElementsAre(1, 2, 3, 4, 9));
    EXPECT_EQ(params.m_NumSelfTriggerChanls, 5);
    EXPECT_EQ(station.params.Snapshot()->m_triggerMode, TriggerMode::AdvancedSelf);
}

TEST(TriggerOptions, OkOpensTheEventTriggersPortAndCancelLeavesItAlone)
{
    sim::ByteListener listener;
    Station station;
    CParams& live = station.Live();
    live.m_SelfTriggerChanls = {1};
    live.m_iSelfTriggerTriggerOption = SelfTriggerAction::SerialOutput;
    station.params.Publish();

    // No device behind COM1: the dialog stays open.
    TheSettings().Set("Ports", "COM1", "/nonexistent/tty");
    CTriggerOptionsDlg dialog(station.devices);
    DialogDriver ui(dialog);
    ui.Choose("triggerMode", "Advanced Self-Trigger");
    EXPECT_FALSE(ui.Ok());
    EXPECT_THAT(station.frame.Boxes(), ElementsAre(HasSubstr("Unable to open COM1 for EVENT TRIGGER")));
    ui.Cancel();
    EXPECT_EQ(station.Live().m_triggerMode, TriggerMode::Standard);
    EXPECT_FALSE(station.devices.Ports().Connection(PortUse::EventTrigger));

    listener.Wire(1);
    CTriggerOptionsDlg wired(station.devices);
    DialogDriver wiredUi(wired);
    wiredUi.Choose("triggerMode", "Advanced Self-Trigger");
    EXPECT_TRUE(wiredUi.Ok());
    ASSERT_TRUE(station.devices.Ports().Connection(PortUse::EventTrigger));

    // Back to the standard trigger: OK closes the port again.
    CTriggerOptionsDlg standard(station.devices);
    DialogDriver standardUi(standard);
    standardUi.Choose("triggerMode", "Standard Trigger");
    EXPECT_TRUE(standardUi.Ok());
    EXPECT_FALSE(station.devices.Ports().Connection(PortUse::EventTrigger));
}

TEST(TriggerOptions, AMarineSurveyAlwaysTriggersFromTheFirstUnit)
{
    Station station;
    CParams& live = station.Live();
    live.m_SurveyType = SurveyType::Marine;
    live.m_iMasterTriggerQuarvelLine = live.m_iMasterTriggerBrenloId = 2;
    live.m_bExternalTriggerBox = true;
    CTriggerOptionsDlg dialog(station.devices);
    DialogDriver ui(dialog);
    EXPECT_FALSE(ui.IsVisible("masterTrigger"));
    EXPECT_FALSE(ui.IsVisible("externalTriggerBox"));
    EXPECT_TRUE(ui.Ok());
    EXPECT_EQ(std::pair(live.m_iMasterTriggerQuarvelLine, live.m_iMasterTriggerBrenloId), std::pair(1, 1));
    EXPECT_FALSE(live.m_bExternalTriggerBox);
}

TEST(SelfTriggerDialog, ShowsWindowDurationsAndChecksTheVote)
{
    CParams params;
    params.m_SampleIntervals = {1'000'000};
    params.m_nSRateNdx = 0;
    TriggerParams settings;
    settings.m_iSelfTriggerWindow1 = 10;
    CSelfTriggerDlg dialog(settings, params, 48, true);
    DialogDriver ui(dialog);
    ui.Screenshot("event_trigger");
    EXPECT_EQ(ui.Text("window1Duration"), "= 400 ms");
    ui.Type("window1", "10");
    EXPECT_EQ(ui.Text("window1Duration"), "= 400.000 ms");

    ui.Type("orChannels", "1-4");
    ui.Choose("channelOption", "All channels required for trigger");
    EXPECT_EQ(ui.Text("orChannels"), "");
    ui.Type("andChannels", "1-4");
    ui.Type("minimumChannels", "0");
    EXPECT_EQ(ui.Refusal(), "Minimum number of channels cannot be zero or negative");
    ui.Type("minimumChannels", "5");
    EXPECT_EQ(ui.Refusal(), "Maximum number of channels cannot be greater than the number of channel selected");
    ui.Type("minimumChannels", "4");
    ui.Choose("triggerOption", "Trigger Via RS-232/GPS");
    EXPECT_THAT(ui.Refusal(), HasSubstr("Can not enable event trigger serial out when external Halvorn alarm box"));
    ui.Choose("triggerOption", "Trigger Via Network");
    ui.Type("window2", "257");
    EXPECT_NE(ui.Refusal(), "");
    ui.Type("window2", "3");
    EXPECT_TRUE(ui.Ok());
    EXPECT_THAT(settings.m_SelfTriggerChanls, ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(settings.m_iSelfTriggerVotingOption, SelfTriggerVoting::And);
    EXPECT_EQ(settings.m_nSelfTriggerMinimumAndChanls, 4);
    EXPECT_EQ(settings.m_iSelfTriggerWindow2, 3);

    CSelfTriggerDlg back(settings, params, 48, false);
    DialogDriver backUi(back);
    EXPECT_EQ(backUi.Text("andChannels"), "1-4");
    backUi.Choose("channelOption", "Either of these channels will trigger");
    EXPECT_EQ(backUi.Text("andChannels"), "");
    EXPECT_EQ(backUi.Text("minimumChannels"), "0");
    backUi.Cancel();
}

TEST(SelfTriggerDialog, ValidatesAddresses)
{
    const std::pair<const char*, const char*> cases[] = {
        {" 192.168.010.001 ", "192.168.10.1"},
        {"192.168.10.1", "192.168.10.1"},
        {"10.0.0.1.7", "10.0.0.1"},
        {"192.168.10", "Invalid IP address"},
        {"300.1.1.1", "Octet 1 is invalid - must be between 0 to 255"},
        {"1.2.3.4444444444444", "Invalid IP address"},
        {"1..3.4", "Octet 2 is invalid - must be between 0 to 255"},
    };
    for (const auto& [text, expected] : cases) {
        std::string fault;
        EXPECT_EQ(CSelfTriggerIPSetupDlg::ValidateAddress(text, &fault).value_or(fault), expected) << text;
    }
}

TEST(SelfTriggerDialog, TheAddressDialogChecksOnlyTheComputersThatAreTicked)
{
    std::array<bool, kSelfTriggerHosts> send{};
    std::array<std::string, kSelfTriggerHosts> addresses{"192.168.1.10", "", "", "", "", ""};
    CSelfTriggerIPSetupDlg dialog(send, addresses);
    DialogDriver ui(dialog);
    ui.Screenshot("ethernet_ip_setup");
    ui.Type("secondComputer", "10.0.0");
    EXPECT_TRUE(ui.Ok());
    EXPECT_EQ(addresses[2], "10.0.0");

    CSelfTriggerIPSetupDlg again(send, addresses);
    DialogDriver againUi(again);
    againUi.SetChecked("secondComputerSend");
    EXPECT_EQ(againUi.Refusal(), "Invalid IP address");
    EXPECT_EQ(againUi.Focused(), "secondComputer");
    againUi.Type("secondComputer", " 010.000.000.009 ");
    EXPECT_TRUE(againUi.Ok());
    EXPECT_TRUE(send[2]);
    EXPECT_EQ(addresses[2], "10.0.0.9");
}

TEST(TriggerWindowDialog, StoresAndTellsTheTriggerWindow)
{
    Station station;
    std::vector<int> told;
    CTriggerDlg dialog(station.devices, [&](int code) { told.push_back(code); });
    DialogDriver ui(dialog);
    ui.Screenshot("trigger_window");
    ui.Type("barWidth", "2");
    EXPECT_NE(ui.Refusal(), "");
    ui.Type("barWidth", "12");
    ui.Click("apply");
    EXPECT_EQ(station.Live().m_iTriggerTraceWidth, 12);
    ui.Click("printNow");
    {
        ModalWindows windows;
        windows.OnDialog([](DialogDriver& setup) {
            EXPECT_EQ(setup.Text("printer"), "PDF file");
            setup.Ok();
        });
        ui.Click("printerSetup");
    }
    EXPECT_EQ(station.Live().m_TriggerPrinter.device, "PDF file");
    EXPECT_THAT(told, ElementsAre(CTriggerDlg::kParametersChanged, CTriggerDlg::kParametersChanged, CTriggerDlg::kPrint,
                                  CTriggerDlg::kPrinterSetup));
    ui.Type("barWidth", "20");
    ui.Cancel();
    EXPECT_EQ(station.Live().m_iTriggerTraceWidth, 12);
}

} // namespace
