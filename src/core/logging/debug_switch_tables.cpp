#include "core/logging/debug_switches.h"

// The names, texts and defaults of the three tables of switches.

namespace {

using Kind = DebugItem::Kind;

constexpr int kFieldLevel = 4;
constexpr int kCommandLevel = 5;

struct SwitchPair {
    int level;
    std::string_view name;
    std::string_view text;
    // Where the two switches of a pair are not spelled alike:
    std::string_view displayText = {};
    std::string_view displayName = {};
};

// In the order of DebugTrace.
constexpr SwitchPair kTraces[] = {
    {1, "PacketLevel1", "Error Packets"},
    {2, "PacketLevel2", "Brenlo Packets"},
    {3, "PacketLevel3", "All Packets"},
    {1, "EtherLevel1", "Errors Network Layer 1 (Ether Brenlo) ", "Errors Network Layer 1 (Ether Brenlo)"},
    {2, "EtherLevel2", "Basic Info Network Layer 1 (Ether Brenlo)"},
    {3, "EtherLevel3", "Extended Info Network Layer 1 (Ether Brenlo)"},
    {1, "NetprotoLevel1", "Errors Network Layer 2 (Netproto)"},
    {2, "NetprotoLevel2", "Basic Info Network Layer 2 (Netproto)"},
    {3, "NetprotoLevel3", "Extended Info Network Layer 2 (Netproto)"},
    {1, "VQprotoLevel1", "Errors Network Layer 3 (VQproto)"},
    {2, "VQprotoLevel2", "Basic Info (Tx Commands) Network Layer 3 (VQproto)"},
    {2, "VQprotoRxLevel2", "Basic Info (Rx Commands) Network Layer 3 (VQproto)"},
    {3, "VQprotoLevel3", "Extended Info Network Layer 3 (VQproto)"},
    {1, "TriggerLevel1", "Errors Trigger "},
    {2, "TriggerLevel2", "Basic Info Trigger "},
    {3, "TriggerLevel3", "Extended Info Trigger "},
    {1, "LTUCmdLevel1", "LTU Error Commands"},
    {2, "LTUCmdLevel2", "LTU Commands"},
    {3, "LTUCmdLevel3", "All LTUs Packets (Commands And Responses)"},
};

// In the order of CaptureField.
constexpr SwitchPair kFields[] = {
    {kFieldLevel, "CaptureFromBrenlo", "Packets Coming From Brenlo"},
    {kFieldLevel, "CaptureFromPC", "Packets Coming From PC"},
    {kFieldLevel, "CaptureDataPacket", "Network layer 2 Data Packets"},
    {kFieldLevel, "CaptureAckPacket", "Network layer 2 Ack Packets"},
    {kFieldLevel, "CaptureCmdPacket", "Network layer 2 Cmd Packets"},
    {kFieldLevel, "CaptureMsgPacket", "Network layer 2 Msg Packets"},
    {kFieldLevel, "CaptureUndefPacket", "Network layer 2 Others Packets"},
    {kFieldLevel, "CaptureCmdPort", "Cmd Port 0 Packets"},
    {kFieldLevel, "CaptureAcqRespPort", "Acquisition Response Port 1 Packets"},
    {kFieldLevel, "CaptureCmdRespPort", "Cmd Response Port 2 Packets", "Cmd Response Port 1 Packets"},
    {kFieldLevel, "CaptureStatusPort", "Status Port 3 Packets"},
    {kFieldLevel, "CaptureNoisePort", "Noise Port 4 Packets"},
    {kFieldLevel, "CaptureDataPort", "Data Port 5 Packets"},
    {kFieldLevel, "CaptureFilePort", "File Port 6 Packets", {}, "CaptureFile"},
    {kFieldLevel, "CaptureDebugPort", "Debug Port 7 Packets"},
    {kFieldLevel, "CaptureOtherPort", "Others Ports >=8 Packets"},
    {kFieldLevel, "CaptureOtherQuarvels", "Other Quarvels Not Listed"},
};

// Bulk data and status queries would flood the console.
constexpr bool kQuiet = false;

struct Command {
    std::string_view name;
    bool displayed = true;
};

constexpr Command kCommands[] = {
    {"VQ_ACQSHOT_DATA_CMD", kQuiet},
    {"VQ_ACQSHOT_HEADER_CMD", kQuiet},
    {"VQ_ACQSHOT_NOISE_CMD", kQuiet},
    {"VQ_ACQSHOT_STATUS_CMD", kQuiet},
    {"VQ_ACQSHOT_TRIGGER_ENABLE_CMD", kQuiet},
    {"VQ_ACQSHOT_BOARD_TRIGGERED_CMD", kQuiet},
    {"VQ_ACQSHOT_ACQUIRE_ABORTED_CMD"},
    {"VQ_ACQSHOT_PILOT_DATA_CMD", kQuiet},
    {"VQ_ACQSHOT_ACQUISITION_RESUMING_CMD", kQuiet},
    {"VQ_ACQSHOT_WHACKER_HEADER_CMD", kQuiet},
    {"VQ_ACQSHOT_WHACKER_DATA_CMD", kQuiet},
    {"VQ_ACQNOISE_DATA_CMD", kQuiet},
    {"VQ_ACQNOISE_PUSHBUTTON_CMD"},
    {"VQ_LOADER_INIT_CODE_BUFFER_CMD"},
    {"VQ_LOADER_NORMAL_DATA_CMD", kQuiet},
    {"VQ_LOADER_COMPRESS_DATA_CMD", kQuiet},
    {"VQ_LOADER_END_DOWNLOAD_CMD"},
    {"VQ_LOADER_EXECUTE_NEW_CODE_CMD"},
    {"VQ_STATUS_GET_FIRMWARE_INFO_CMD"},
    {"VQ_STATUS_GET_BATTERY_INFO_CMD", kQuiet},
    {"VQ_STATUS_GET_POWER_INFO_CMD", kQuiet},
    {"VQ_STATUS_GET_LINK_PULSE_INFO_CMD", kQuiet},
    {"VQ_STATUS_GET_PACKET_INFO_CMD", kQuiet},
    {"VQ_STATUS_GET_ETHERNET_INFO_CMD", kQuiet},
    {"VQ_STATUS_GET_HARDWARE_INFO_CMD", kQuiet},
    {"VQ_STATUS_GET_CURRENT_PARAM_INFO_CMD", kQuiet},
    {"VQ_STATUS_READ_MEMORY_CMD", kQuiet},
    {"VQ_STATUS_READ_REGISTER_CMD", kQuiet},
    {"VQ_STATUS_GET_MODE_CMD"},
    {"VQ_STATUS_GET_CHECKSUM_RESULT_CMD"},
    {"VQ_STATUS_GET_ROUTER_INFO_CMD", kQuiet},
    {"VQ_STATUS_GET_TASK_INFO_CMD", kQuiet},
    {"VQ_STATUS_GET_EXTENDED_INFO_CMD", kQuiet},
    {"VQ_PC_PILOT_BEGIN_TRANSFER_CMD"},
    {"VQ_PC_PILOT_DATA_TRANSFER_CMD", kQuiet},
    {"VQ_PC_PILOT_END_TRANSFER_CMD"},
    {"VQ_INIT_SET_ADDRESS_CMD"},
    {"VQ_INIT_RESET_CMD"},
    {"VQ_INIT_PACKET_INFO_CMD"},
    {"VQ_INIT_LINK_PULSE_INFO_CMD"},
    {"VQ_INIT_POWER_UP_CMD"},
    {"VQ_INIT_POWER_DOWN_CMD"},
    {"VQ_INIT_POWER_UP_SIGNAL_CMD"},
    {"VQ_INIT_SET_TOTAL_QUARVEL_CMD"},
    {"VQ_INIT_BLINK_POWER_LED_CMD"},
    {"VQ_INIT_NETWORK_PARAMETER_CMD"},
    {"VQ_ACQPARAM_SET_SLAVE_ID_CMD"},
    {"VQ_ACQPARAM_SET_ACQPARAMS_CMD"},
    {"VQ_ACQPARAM_CLEAR_MEMORY_CMD"},
    {"VQ_ACQPARAM_ARM_CMD"},
    {"VQ_ACQPARAM_DISARM_CMD"},
    {"VQ_ACQPARAM_SET_ACTIVE_CMD"},
    {"VQ_ACQPARAM_SET_FREEZE_CMD"},
    {"VQ_ACQPARAM_SET_GAINS_CMD"},
    {"VQ_ACQPARAM_TRIG_SENSITIVITY_CMD"},
    {"VQ_ACQPARAM_TRIG_HOLDOFF_CMD"},
    {"VQ_ACQPARAM_MANUAL_TRIGGER_CMD"},
    {"VQ_ACQPARAM_PHONE_TEST_CMD"},
    {"VQ_ACQPARAM_UNSTACK_CMD"},
    {"VQ_ACQPARAM_INIT_DATA_CMD"},
    {"VQ_ACQPARAM_STACK_POLARITY_CMD"},
    {"VQ_ACQPARAM_SELF_TRIGGER_CMD"},
    {"VQ_ACQPARAM_NOISE_SUPPRESSION_CMD"},
    {"VQ_ACQPARAM_SPIKE_FILTER_CMD"},
    {"VQ_ACQPARAM_SURVEY_MODE_CMD"},
    {"VQ_ACQPARAM_AUTO_ARM_CMD"},
    {"VQ_ACQPARAM_PROCESS_ALL_DATA_DONE_CMD", kQuiet},
    {"VQ_ACQPARAM_START_ENABLING_MASTER_TRIGGER_OUT_CMD", kQuiet},
    {"VQ_ACQPARAM_GIVE_ME_DATA_AGAIN_CMD"},
    {"VQ_ACQPARAM_SET_MASTER_TRIGGER_CMD"},
    {"VQ_ACQPARAM_ENABLE_TRIGGER_IN_CMD"},
    {"VQ_ACQPARAM_DISABLE_TRIGGER_IN_CMD"},
    {"VQ_ACQPARAM_AUTO_SAVE_CMD"},
    {"VQ_ACQPARAM_ABORT_ACQUISITION_CMD"},
    {"VQ_ACQPARAM_KILL_CHANNEL_CMD"},
    {"VQ_ACQPARAM_CALIBRATE_CMD"},
    {"VQ_ACQPARAM_SET_TEST_RELAYS_CMD"},
    {"VQ_ACQPARAM_AUTO_CAL_CMD"},
    {"VQ_ACQPARAM_TESTBOARD_PARAMETER_CMD"},
    {"VQ_ACQPARAM_NOISE_RATE_CMD"},
};

void Add(std::vector<DebugItem>& items, int level, Kind kind, bool byDefault, std::string name, std::string text)
{
    items.push_back({int(items.size()), level, kind, byDefault, std::move(name), std::move(text)});
}

std::vector<DebugItem> WithPairs(std::vector<DebugItem> items, std::span<const SwitchPair> pairs, bool byDefault)
{
    for (const auto& [level, name, text, displayText, displayName] : pairs) {
        Add(items, level, Kind::Log, byDefault, "Log" + std::string(name), "Log " + std::string(text));
        Add(items, level, Kind::Display, byDefault, "Display" + std::string(displayName.empty() ? name : displayName),
            "Display " + std::string(displayText.empty() ? text : displayText));
    }
    return items;
}

std::vector<DebugItem> CommandItems()
{
    std::vector<DebugItem> items;
    const auto add = [&](const std::string& name, const std::string& text, bool displayed) {
        Add(items, kCommandLevel, Kind::Log, true, "LOG_" + name, "Log " + text);
        Add(items, kCommandLevel, Kind::Display, displayed, "DISPLAY_" + name, "Display " + text);
    };
    add("VQ_OTHER_CMD", "Other Commands", true);
    for (const auto& [name, displayed] : kCommands)
        add(std::string(name), std::string(name), displayed);
    return items;
}

} // namespace

DebugSwitchTable& DebugFeatureSwitches()
{
    static DebugSwitchTable table(
        WithPairs({{0, 0, Kind::Console, false, "DisplayConsole", "Show Console Window"}}, kTraces, false));
    return table;
}

DebugSwitchTable& CaptureSwitches()
{
    static DebugSwitchTable table(WithPairs({}, kFields, true));
    return table;
}

DebugSwitchTable& CommandCaptureSwitches()
{
    static DebugSwitchTable table(CommandItems());
    return table;
}
