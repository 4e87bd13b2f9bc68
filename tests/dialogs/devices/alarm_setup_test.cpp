#include "dialogs/devices/alarm_setup_dlg.h"
#include "support/devices/device_station.h"
#include "support/dialogs/dialog_driver.h"

#include <gmock/gmock.h>

namespace {

using Station = DeviceStation;

TEST(AlarmSetup, SwitchesEachOutputAndStoresTheLimitsOnlyOnOk)
{
    Station station;
    CParams& params = station.params.Live();
    params.Alarm(AlarmCode::TriggerTime) = {true, true, true};
    params.Alarm(AlarmCode::BufferAlmostFull) = {true, false, false};
    params.Alarm(AlarmCode::ShotNumberMismatch) = {true, false, false};
    {
        CAlarmSetupDlg dialog(station.devices);
        DialogDriver ui(dialog);
        ui.Screenshot("alarm_setup");
        EXPECT_FALSE(ui.IsVisible("visual2"));
        EXPECT_FALSE(ui.IsVisible("box11"));
        EXPECT_FALSE(ui.IsVisible("sound10")); // a land survey
        EXPECT_EQ(ui.Text("box9"), "OFF");
        ui.SetChecked("box9");
        EXPECT_EQ(ui.Text("box9"), "ON");
        ui.Type("maxFilesBehind", "500001");
        EXPECT_NE(ui.Refusal(), "");
        ui.Type("maxFilesBehind", "7");
        ui.Cancel();
    }
    EXPECT_FALSE(params.Alarm(AlarmCode::SerialStringMissing).phone);
    EXPECT_TRUE(params.Alarm(AlarmCode::TriggerTime).visualWarn);

    CAlarmSetupDlg dialog(station.devices);
    DialogDriver ui(dialog);
    ui.SetChecked("box9");
    ui.Type("maxFilesBehind", "7");
    ui.Type("triggerInterval", "12");
    EXPECT_TRUE(ui.Ok());
    EXPECT_TRUE(params.Alarm(AlarmCode::SerialStringMissing).phone);
    EXPECT_EQ(params.m_iMaxFileBehind, 7);
    EXPECT_EQ(station.params.Snapshot()->m_iTriggerIntervalInSec, 12);
    for (const AlarmCode unused : {AlarmCode::TriggerTime, AlarmCode::BufferAlmostFull, AlarmCode::ShotNumberMismatch})
        EXPECT_FALSE(params.Alarm(unused).Any());
}

TEST(AlarmSetup, ShowsTheCountersAndResetsThem)
{
    Station station;
    CQuillaneAlarm& alarm = station.devices.Alarm();
    alarm.CountMissedSerialString();
    alarm.CountMissedSerialString();
    for (int file = 0; file < 4; ++file)
        alarm.CountFileSaved();
    alarm.CountFileWrittenToTape();
    alarm.SetAlarmTriggered();
    CAlarmSetupDlg dialog(station.devices);
    DialogDriver ui(dialog);
    EXPECT_EQ(ui.Text("missedStrings"), "2");
    EXPECT_EQ(ui.Text("tapeBacklog"), "3");
    EXPECT_EQ(ui.Text("resetAlarm"), "Alarm Triggered. Reset Alarm Box And Counter");
    ui.Click("resetAlarm");
    EXPECT_EQ(ui.Text("missedStrings"), "0");
    EXPECT_EQ(ui.Text("resetAlarm"), "Alarm Idle. Reset Counter");
    EXPECT_FALSE(alarm.Counters().alarmTriggered);
    ui.Cancel();
}

TEST(AlarmSetup, TheShotNumberAlarmIsOnlyForAMarineSurveyThatComparesThem)
{
    Station station;
    station.params.Live().m_SurveyType = SurveyType::Marine;
    {
        CAlarmSetupDlg dialog(station.devices);
        DialogDriver ui(dialog);
        EXPECT_TRUE(ui.IsVisible("visual10"));
        EXPECT_FALSE(ui.IsEnabled("visual10"));
        ui.Cancel();
    }
    station.config.m_SerialIn.m_bEnable = station.config.m_SerialIn.m_bCompareShotAndFileId = true;
    CAlarmSetupDlg dialog(station.devices);
    DialogDriver ui(dialog);
    ui.SetChecked("visual10");
    EXPECT_TRUE(ui.Ok());
    EXPECT_TRUE(station.params.Live().Alarm(AlarmCode::ShotNumberMismatch).visualWarn);
}

} // namespace
