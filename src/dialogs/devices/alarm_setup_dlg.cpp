#include "dialogs/devices/alarm_setup_dlg.h"

#include "devices/serial_devices.h"
#include "dialogs/devices/serial_setup.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"

namespace {

constexpr int kMaxInt = std::numeric_limits<int>::max();

struct Limit {
    const char* name;
    int AlarmParams::*member;
    int low;
    int high;
    const char* unit;
};

struct AlarmRow {
    AlarmCode code;
    const char* text;
    std::vector<Limit> limits;
};

const std::vector<AlarmRow>& AlarmRows()
{
    static const std::vector<AlarmRow> kRows = {
        {AlarmCode::PeakNoise,
         "Peak noise threshold exceeded by",
         {{"peakNoiseChannels", &AlarmParams::m_nNumChanAbovePeakNoiseThres, 1, 999999, "channels"}}},
        {AlarmCode::TriggerTime, "Trigger time threshold exceeded", {}},
        {AlarmCode::GunAmplitude, "Gun amplitude threshold exceeded", {}},
        {AlarmCode::TapeNotReady, "Tape not ready - data going to hard disk", {}},
        {AlarmCode::TapeAlmostFull, "Current tape almost full - other drive ready?", {}},
        {AlarmCode::DataNotSaved, "Data not saved!!!", {}},
        {AlarmCode::DiskFull,
         "Hard disk full (",
         {{"diskFullPercent", &AlarmParams::m_iMaxHardDiskFullInPercent, 0, 100, "% Full )"}}},
        {AlarmCode::OverdrivenChannels, "Overdriven channels - see red traces", {}},
        {AlarmCode::SerialStringMissing,
         "Max Serial string not detected",
         {{"maxMissedStrings", &AlarmParams::m_iMaxMissedSerialString, 1, kMaxInt, ""}}},
        {AlarmCode::ShotNumberMismatch, "Shot number and file number not matched", {}},
        {AlarmCode::BufferAlmostFull,
         "Buffer almost full (",
         {{"bufferFreePercent", &AlarmParams::m_iFreeBufferLimit, 0, 100, "% free )"}}},
        {AlarmCode::TotalBadShots,
         "Max incomplete shot",
         {{"maxBadShots", &AlarmParams::m_iMaxBadShotCounter, 1, kMaxInt, "with trigger interval of"},
          {"triggerInterval", &AlarmParams::m_iTriggerIntervalInSec, 1, kMaxInt, "s"}}},
        {AlarmCode::ConsecutiveBadShots,
         "Max consecutive incomplete shot",
         {{"maxConsecutiveBadShots", &AlarmParams::m_iMaxConsecutiveBadShotCounter, 1, kMaxInt, ""}}},
        {AlarmCode::TotalErrorStatus,
         "Max error status",
         {{"maxErrorStatus", &AlarmParams::m_iMaxErrorStatusCounter, 1, kMaxInt, ""}}},
        {AlarmCode::ConsecutiveErrorStatus,
         "Maximum consecutive error status",
         {{"maxConsecutiveErrorStatus", &AlarmParams::m_iMaxConsecutiveErrorStatusCounter, 1, kMaxInt, ""}}},
        {AlarmCode::TapeBacklog,
         "Maximum file not written to tape",
         {{"maxFilesBehind", &AlarmParams::m_iMaxFileBehind, 1, 500000, ""}}},
        {AlarmCode::EventTrigger, "Report Self Trigger Shot", {}},
    };
    return kRows;
}

const char* OnOff(bool on)
{
    return on ? "ON" : "OFF";
}

} // namespace

CAlarmSetupDlg::CAlarmSetupDlg(SerialDevices& devices, QWidget* parent) : CZovDialog("Alarms setup", parent)
{
    CParams& params = devices.Params().Live();
    const SerialInputSettings& input = devices.Config().m_SerialIn;
    const bool land = !params.IsMarine();

    Form& table = Body().Group("Alarms").Grid(4);
    table.Label("");
    for (const char* heading : {"Visual", "Sound", "Alarm Box"})
        table.Label(heading);
    for (const AlarmRow& row : AlarmRows()) {
        const int code = static_cast<int>(row.code);
        // Nothing raises these two any more, and a land survey compares no shot numbers.
        const bool unused = row.code == AlarmCode::TriggerTime || row.code == AlarmCode::BufferAlmostFull ||
                            (land && row.code == AlarmCode::ShotNumberMismatch);
        const bool comparing = input.m_bEnable && input.m_bCompareShotAndFileId;
        AlarmSwitches& switches = params.Alarm(row.code);
        if (unused)
            OnStore([&switches] { switches = {}; });
        Form& text = table.Row().VisibleWhen([unused] { return !unused; });
        text.Label(fmt::sprintf("alarm%dText", code), row.text);
        for (const Limit& limit : row.limits)
            text.Number(limit.name, "", &(params.*limit.member)).Range(limit.low, limit.high).Unit(limit.unit);
        const std::pair<const char*, bool AlarmSwitches::*> outputs[] = {
            {"visual", &AlarmSwitches::visualWarn}, {"sound", &AlarmSwitches::sound}, {"box", &AlarmSwitches::phone}};
        for (const auto& [name, member] : outputs) {
            bool& on = switches.*member;
            const std::string boxName = fmt::sprintf("%s%d", name, code);
            auto& box = unused ? table.Check(boxName, OnOff(false), false).VisibleWhen([] { return false; })
                               : table.Check(boxName, OnOff(on), &on);
            if (row.code == AlarmCode::ShotNumberMismatch)
                box.EnabledWhen([comparing] { return comparing; });
            box.OnChange([&box] { box.SetText(OnOff(box.Value())); });
        }
    }

    Form& counters = Body().Group("Current Counter").Grid(2);
    CQuillaneAlarm& alarm = devices.Alarm();
    const std::pair<const char*, int AlarmCounters::*> shown[] = {
        {"missedStrings", &AlarmCounters::missedSerialStrings},
        {"totalBadShots", &AlarmCounters::badShots},
        {"consecutiveBadShots", &AlarmCounters::consecutiveBadShots},
        {"totalErrorStatus", &AlarmCounters::errorStatuses},
        {"consecutiveErrorStatus", &AlarmCounters::consecutiveErrorStatuses},
    };
    const char* labels[] = {"Serial string not detected", "Total incomplete shot", "Consecutive incomplete shot",
                            "Total error status", "Consecutive error status"};
    for (std::size_t counter = 0; counter < std::size(shown); ++counter) {
        const auto member = shown[counter].second;
        counters.Label(labels[counter]);
        counters.Label(shown[counter].first, "").Shows([&alarm, member] {
            return std::to_string(alarm.Counters().*member);
        });
    }
    counters.Label("Files not written to tape");
    counters.Label("tapeBacklog", "").Shows([&alarm] { return std::to_string(alarm.Counters().TapeBacklog()); });

    Form& buttons = Body().Row();
    auto& reset = buttons.Button("resetAlarm", "", [&alarm, this] {
        alarm.ResetCounters();
        Refresh();
    });
    buttons.Button("configureAlarmBox", "Configure Alarm Box",
                   [&devices, this] { ConfigureInputSerial(devices, this); });
    OnRefresh([&alarm, &reset] {
        reset.SetText(alarm.Counters().alarmTriggered ? "Alarm Triggered. Reset Alarm Box And Counter"
                                                      : "Alarm Idle. Reset Counter");
    });
    Every(1000ms);
    OnStore([&devices] { devices.Params().Publish(); });
}
