#include "dialogs/devices/device_commands.h"

#include "devices/serial_devices.h"
#include "dialogs/devices/alarm_setup_dlg.h"
#include "dialogs/devices/hot_key_dlg.h"
#include "dialogs/devices/serial_setup.h"
#include "dialogs/devices/trigger_options_dlg.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"

namespace {

constexpr const char* kSerialBusy = "CANNOT SET SERIAL PORT WHILE ACQUIRING OR BUSY";

const DeviceCommand kCommands[] = {
    {CommandId::SerialInput, "&1 Serial Input I/O", kSerialBusy, true, false,
     [](DeviceCommandContext& c) { return ConfigureInputSerial(c.devices, c.parent); }},
    {CommandId::SerialOutput, "&2 Serial Output I/O", kSerialBusy, true, false,
     [](DeviceCommandContext& c) { return ConfigureOutputSerial(c.devices, c.parent); }},
    {CommandId::TestBoxSerial, "", "CANNOT CONFIGURE TEST BOX WHILE ACQUIRING OR BUSY", true, false,
     [](DeviceCommandContext& c) { return ConfigureTestBoxSerial(c.devices, c.parent); }},
    {CommandId::AlarmsSetup, "&8 Alarms Setup", nullptr, false, true,
     [](DeviceCommandContext& c) { return CAlarmSetupDlg(c.devices, c.parent).DoModal(); }},
    {CommandId::TriggerOptions, "&8 Trigger Options", "CANNOT CHANGE TRIGGER OPTIONS WHILE ACQUIRING OR BUSY", true,
     true, [](DeviceCommandContext& c) { return CTriggerOptionsDlg(c.devices, c.parent).DoModal(); }},
    {CommandId::TriggerParameters, "&5 Trigger Parameters", nullptr, false, true,
     [](DeviceCommandContext& c) { return CTriggerDlg(c.devices, c.notifyTriggerWindow, c.parent).DoModal(); }},
    {CommandId::HotKeysDescription, "Hot &Keys Description", nullptr, false, false,
     [](DeviceCommandContext& c) { return CHotKeyDlg(c.hotKeyDescription, c.parent).DoModal(); }},
    {CommandId::GenerateTestSignal, "&Generate Test Signal", nullptr, false, false,
     [](DeviceCommandContext& c) {
         ShowGenerateTestSignal(*c.devices.Params().Snapshot(), c.devices.Config(), c.sendTestBoard);
         return true;
     }},
};

} // namespace

std::span<const DeviceCommand> DeviceCommands()
{
    return kCommands;
}

const DeviceCommand* FindDeviceCommand(CommandId id)
{
    const auto found = std::ranges::find(kCommands, id, &DeviceCommand::id);
    return found == std::end(kCommands) ? nullptr : found;
}
