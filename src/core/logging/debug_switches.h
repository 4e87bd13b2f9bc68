#pragma once

// What the network layers trace and which packets they dump. The trace code may ask from any thread, without a lock.

#include <atomic>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Where a line goes: to its log file, to the debug console, both or neither.
struct TraceTargets {
    bool log = false;
    bool display = false;

    explicit operator bool() const { return log || display; }
    bool operator==(const TraceTargets&) const = default;
    TraceTargets operator&(TraceTargets other) const { return {log && other.log, display && other.display}; }
    TraceTargets operator|(TraceTargets other) const { return {log || other.log, display || other.display}; }
};

// Each stands for a pair of switches, such as LogEtherLevel1 and DisplayEtherLevel1. Level 1 is errors, 2 basic and
// 3 extended information.
enum class DebugTrace {
    PacketLevel1,
    PacketLevel2,
    PacketLevel3,
    EtherLevel1,
    EtherLevel2,
    EtherLevel3,
    NetprotoLevel1,
    NetprotoLevel2,
    NetprotoLevel3,
    VQprotoLevel1,
    VQprotoLevel2,
    VQprotoRxLevel2,
    VQprotoLevel3,
    TriggerLevel1,
    TriggerLevel2,
    TriggerLevel3,
    LTUCmdLevel1,
    LTUCmdLevel2,
    LTUCmdLevel3,
};

// Likewise for what a captured packet can be. The types and the ports are in the order of their numbers.
enum class CaptureField {
    FromBrenlo,
    FromPC,
    DataPacket,
    AckPacket,
    CmdPacket,
    MsgPacket,
    UndefPacket,
    CmdPort,
    AcqRespPort,
    CmdRespPort,
    StatusPort,
    NoisePort,
    DataPort,
    FilePort,
    DebugPort,
    OtherPort,
    OtherQuarvels,
};

TraceTargets DebugTargets(DebugTrace trace);
TraceTargets CaptureTargets(CaptureField field);
// By a name such as "VQ_ACQPARAM_ARM_CMD". A command without switches of its own takes those of "Other Commands".
TraceTargets CommandCaptureTargets(std::string_view command);
// Both count from 0. A board beyond the 17 lines of 132 takes the switches of CaptureField::OtherQuarvels.
TraceTargets BoardCaptureTargets(int line, int board);
void SetBoardCaptureTargets(int line, int board, TraceTargets targets);

// How many bytes of a packet are dumped. A length out of range is ignored.
inline constexpr int kMaxHexDumpLength = 1512;
int HexDumpLength();
void SetHexDumpLength(int length);
// The folder for the protocol logs; empty for the Diagnostic folder.
std::string DebugFileFullPath();

// One switch, as the dialogs list it.
struct DebugItem {
    enum class Kind { Console, Log, Display };

    int id;    // its place in its table
    int level; // 0 for the console, 1 to 3 for a trace, 4 for a field filter, 5 for a command filter
    Kind kind;
    bool byDefault;
    std::string name; // in the settings
    std::string text;
};

class DebugSwitchTable {
public:
    explicit DebugSwitchTable(std::vector<DebugItem> items);

    std::span<const DebugItem> Items() const { return m_items; }
    bool Value(int id) const { return m_values.at(id); }
    void SetValue(int id, bool value) { m_values.at(id) = value; }

private:
    const std::vector<DebugItem> m_items;
    std::vector<std::atomic<bool>> m_values;
};

// These are in force only in debug mode or after ApplyDebugFeatures; the two filter tables always are.
DebugSwitchTable& DebugFeatureSwitches();
DebugSwitchTable& CaptureSwitches();
DebugSwitchTable& CommandCaptureSwitches();

// Puts the debug features in force, and opens or closes the debug console by its switch.
void ApplyDebugFeatures();

// A switch that is not stored gets its default. Set the debug level (core/hidden_modes.h) first.
void ReadDebugFeaturesFromRegistry();
// Tells the operator of a failure.
bool WriteDebugFeaturesToRegistry(std::span<const int> boardsPerLine);
