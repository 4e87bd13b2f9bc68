#include "dialogs/devices/serial_setup.h"
#include "sim/serial/gps_receiver.h"
#include "sim/serial/serial_boxes.h"
#include "support/devices/device_station.h"
#include "support/dialogs/dialog_driver.h"

#include <QTableWidget>
#include <gmock/gmock.h>

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

using Station = DeviceStation;

std::vector<std::string> Columns(DialogDriver& ui)
{
    auto& table = ui.Find<QTableWidget>("serialFields");
    std::vector<std::string> columns;
    for (int column = 0; column < table.columnCount(); ++column)
        columns.push_back(table.item(0, column)->text().toStdString());
    return columns;
}

TEST(SerialInputDialog, GetsAStringOnlyAfterApplyAndShowsItSplitAtBlanks)
{
    sim::GpsReceiver gps({.rate = 10});
    gps.Wire(2);
    Station station;
    SerialInputSettings settings = station.config.m_SerialIn;
    settings.m_nStringTypeToStore = kStoreOtherStrings;
    CSerialInDlg dialog(station.devices, settings);
    DialogDriver ui(dialog);
    ui.Screenshot("serial_input");

    EXPECT_FALSE(ui.IsEnabled("getSerialString"));
    ui.SetChecked("serialInEnabled");
    ui.Click("getSerialString");
    EXPECT_THAT(ui.TakeMessages(), ElementsAre(HasSubstr("Make sure serial input enabled is selected")));
    ui.Choose("port", "COM2");
    ui.Click("apply");
    EXPECT_TRUE(station.config.m_SerialIn.m_bEnable);
    ui.Click("getSerialString");
    EXPECT_THAT(ui.TakeMessages(), ElementsAre());
    const auto columns = Columns(ui);
    ASSERT_EQ(columns.size(), 1u); // a sentence has no blanks
    EXPECT_THAT(columns[0], testing::StartsWith("$GPGGA,"));

    gps.SetSilent(true);
    std::this_thread::sleep_for(200ms);
    station.devices.FlushSerialInput();
    gps.Send("SP 1234  77\r\n");
    ui.Click("getSerialString");
    EXPECT_THAT(Columns(ui), ElementsAre("SP", "1234", "77"));
    EXPECT_TRUE(ui.Ok());
    EXPECT_EQ(settings.m_nPort, 1);
}

TEST(SerialInputDialog, TheOptionsExcludeOneAnother)
{
    Station station;
    SerialInputSettings settings;
    settings.m_bEnable = true;
    settings.m_nParity = 3;
    settings.m_nStringTypeToStore = SerialInputSettings::kStoreGpgga | SerialInputSettings::kStoreGpzda;
    CSerialInDlg dialog(station.devices, settings);
    DialogDriver ui(dialog);
    EXPECT_EQ(ui.Text("parity"), "Mark");
    EXPECT_TRUE(ui.IsEnabled("useGpsTime"));

    ui.SetChecked("durantCounter");
    EXPECT_FALSE(ui.IsVisible("storeGpgga"));
    EXPECT_FALSE(ui.IsEnabled("alarmBox"));
    ui.SetChecked("durantCounter", false);
    EXPECT_TRUE(ui.IsVisible("storeGpgga"));
    EXPECT_FALSE(ui.IsChecked("storeGpgga"));
    EXPECT_TRUE(ui.IsChecked("storeOthers"));
    EXPECT_FALSE(ui.IsEnabled("useGpsTime"));

    ui.SetChecked("alarmBox");
    EXPECT_FALSE(ui.IsEnabled("durantCounter"));
    // A land survey compares no shot numbers.
    EXPECT_FALSE(ui.IsVisible("compareShotAndFile"));
    EXPECT_EQ(ui.Text("comparison"), "Test Serial Strings");
}

TEST(SerialInputDialog, AMarineSurveyHasNoAlarmBoxButComparesShotNumbersOfOtherStrings)
{
    sim::GpsReceiver gps({.rate = 10});
    gps.Wire(2);
    Station station;
    station.params.Live().m_SurveyType = SurveyType::Marine;
    station.params.Publish();
    SerialInputSettings settings;
    settings.m_bEnable = settings.m_bAlarmBox = true;
    CSerialInDlg dialog(station.devices, settings);
    DialogDriver ui(dialog);
    EXPECT_FALSE(ui.IsChecked("alarmBox"));
    EXPECT_FALSE(ui.IsEnabled("alarmBox"));
    EXPECT_EQ(ui.Text("comparison"), "Shot/File Number Comparison");
    EXPECT_FALSE(ui.IsEnabled("compareShotAndFile"));
    ui.SetChecked("storeGpgga", false);
    ui.SetChecked("storeOthers");
    ui.SetChecked("compareShotAndFile");
    ui.Type("shotColumn", "0");
    EXPECT_NE(ui.Refusal(), "");
    ui.Type("shotColumn", "3");
    EXPECT_TRUE(ui.Ok());
    EXPECT_TRUE(settings.m_bCompareShotAndFileId);
    EXPECT_EQ(settings.m_nNavColumnForShotId, 3);
    EXPECT_FALSE(settings.m_bAlarmBox);
}

TEST(SerialOutputDialog, SharingTheInputsPortWithOtherSettingsAsksAndThenUsesOnePort)
{
    sim::GpsReceiver gps({.rate = 10});
    gps.Wire(2);
    Station station;
    station.config.m_SerialIn.m_bEnable = true;
    station.config.m_SerialIn.m_nPort = 1;
    ASSERT_TRUE(station.devices.Ports().OpenInput());

    SerialOutputSettings settings;
    CSerialOutDlg dialog(station.devices, settings);
    DialogDriver ui(dialog);
    ui.Screenshot("serial_output");
    ui.SetChecked("serialOutEnabled");
    ui.Choose("port", "COM2");
    ui.Choose("baudRate", "4800");
    station.frame.Answer({BoxAnswer::No});
    EXPECT_FALSE(ui.Ok());
    station.frame.Answer({BoxAnswer::Yes});
    EXPECT_TRUE(ui.Ok());
    EXPECT_THAT(station.frame.Boxes(), Contains(HasSubstr("SERIAL INPUT USES THE SAME COM PORT BUT DIFFERENT")));

    EXPECT_EQ(station.devices.Ports().Connection(PortUse::Input), station.devices.Ports().Connection(PortUse::Output));
    EXPECT_EQ(station.config.m_SerialIn.m_nBaudRateNdx, 5);
    EXPECT_EQ(settings.m_nBaudRateNdx, 5);
}

TEST(SerialOutputDialog, RefusesThePortOfTheAlarmBoxAndTheEventTriggersSerialOutput)
{
    sim::AlarmBox box(10s);
    box.Wire(1);
    Station station;
    station.config.m_SerialIn.m_bEnable = station.config.m_SerialIn.m_bAlarmBox = true;
    station.config.m_SerialIn.m_nPort = 0;
    ASSERT_TRUE(station.devices.Ports().OpenInput());
    SerialOutputSettings settings;
    CSerialOutDlg dialog(station.devices, settings);
    DialogDriver ui(dialog);
    ui.SetChecked("serialOutEnabled");
    ui.Choose("port", "COM1");
    EXPECT_FALSE(ui.Ok());
    EXPECT_THAT(station.frame.Boxes(), ElementsAre(HasSubstr("Selected output com port is used by alarm system")));

    CParams& params = station.params.Live();
    params.m_triggerMode = TriggerMode::AdvancedSelf;
    params.m_iSelfTriggerTriggerOption = SelfTriggerAction::SerialOutput;
    station.params.Publish();
    ui.Choose("port", "COM3");
    EXPECT_THAT(ui.Refusal(), HasSubstr("Cannot enable serial output when event trigger serial out"));
}

TEST(SerialPortsAtStartUp, APortThatDoesNotOpenOffersItsDialogAndStaysOff)
{
    Station station;
    station.config.m_SerialIn.m_bEnable = true;
    station.config.m_SerialIn.m_nPort = 6; // COM7 is no device here
    station.config.m_SerialOut.m_bEnable = true;
    station.config.m_SerialOut.m_nPort = 6;
    ModalWindows modal;
    modal.OnDialog([](DialogDriver& ui) { ui.Cancel(); });
    modal.OnDialog([](DialogDriver& ui) { ui.Cancel(); });
    EXPECT_TRUE(OpenSerialPorts(station.devices, nullptr));
    EXPECT_FALSE(station.config.m_SerialIn.m_bEnable);
    EXPECT_FALSE(station.devices.Ports().Connection(PortUse::Input));
    // The output does not take over the port that failed: it fails on its own, and is offered its own dialog.
    EXPECT_FALSE(station.config.m_SerialOut.m_bEnable);
    EXPECT_THAT(station.frame.Boxes(), ElementsAre("Unable to open communication port for serial input",
                                                   "Unable to open communication port for serial output"));

    sim::GpsReceiver gps({.rate = 10});
    gps.Wire(2);
    station.config.m_SerialIn.m_bEnable = true;
    modal.OnDialog([](DialogDriver& ui) {
        ui.SetChecked("serialInEnabled");
        ui.Choose("port", "COM2");
        EXPECT_TRUE(ui.Ok());
    });
    station.config.m_SerialOut.m_bEnable = false;
    EXPECT_FALSE(OpenSerialPorts(station.devices, nullptr));
    EXPECT_THAT(station.frame.Boxes(), Contains("Program must be restarted when configuration is changed."));
}

TEST(SerialPortsAtStartUp, InputAndOutputOnOnePortShareItUnlessTheAlarmBoxHasIt)
{
    sim::AlarmBox box(10s);
    box.Wire(1);
    for (const bool alarmBox : {false, true}) {
        Station station;
        station.config.m_SerialIn.m_bEnable = true;
        station.config.m_SerialIn.m_bAlarmBox = alarmBox;
        station.config.m_SerialIn.m_nPort = 0;
        station.config.m_SerialOut.m_bEnable = true;
        station.config.m_SerialOut.m_nPort = 0;
        EXPECT_TRUE(OpenSerialPorts(station.devices, nullptr));
        EXPECT_EQ(station.config.m_SerialOut.m_bEnable, !alarmBox);
        const auto output = station.devices.Ports().Connection(PortUse::Output);
        EXPECT_EQ(output != nullptr, !alarmBox);
        if (output) {
            EXPECT_EQ(output, station.devices.Ports().Connection(PortUse::Input));
        }
    }
}

TEST(TestBoxDialog, StoresThePort)
{
    int port = 2;
    CSerialTBDlg dialog(port);
    DialogDriver ui(dialog);
    ui.Screenshot("test_box_port");
    EXPECT_EQ(ui.Text("port"), "COM3");
    ui.Choose("port", "COM8");
    EXPECT_TRUE(ui.Ok());
    EXPECT_EQ(port, 7);
}

} // namespace
