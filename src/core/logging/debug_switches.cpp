#include "core/logging/debug_switches.h"

#include "core/logging/debug_console.h"
#include "core/settings/hidden_modes.h"
#include "core/settings/registry.h"

#include <array>

namespace {

constexpr int kConsoleId = 0;
constexpr int kLines = 17;
constexpr int kBoardsPerLine = 132;
constexpr int kBoardsPerValue = 32;
constexpr int kDefaultDumpLength = 88;

constexpr std::string_view kDebugKey = "Debug";
constexpr std::string_view kCommandKey = "Debug/Capture Cmd";
constexpr std::string_view kFieldKey = "Debug/Capture Proto";
constexpr std::string_view kDumpLengthName = "EtherMaxBytesToDump";

// One flag for each board, kept as it is stored: 32 boards to a value.
class BoardFlags {
public:
    explicit BoardFlags(std::string_view key) : m_key(key) {}

    bool Get(int line, int board) const { return !(m_cleared[line][board / kBoardsPerValue] & Bit(board)); }

    void Set(int line, int board, bool on)
    {
        auto& cleared = m_cleared[line][board / kBoardsPerValue];
        on ? cleared &= ~Bit(board) : cleared |= Bit(board);
    }

    void Read()
    {
        for (int line = 0; line < kLines; ++line) {
            for (int first = 0; first < kBoardsPerLine; first += kBoardsPerValue) {
                unsigned bits = ~0u;
                RegQueryUINT(m_key, Name(line, first), bits);
                m_cleared[line][first / kBoardsPerValue] = ~bits;
            }
        }
    }

    // The bits of boards that are not there stay set.
    void Write(int line, int boards) const
    {
        for (int first = 0; first < boards; first += kBoardsPerValue) {
            const unsigned present = boards - first < kBoardsPerValue ? Bit(boards) - 1 : ~0u;
            // Written inside a batch, whose flush reports a write that failed.
            static_cast<void>(
                RegSetDwordValue(m_key, Name(line, first), ~(m_cleared[line][first / kBoardsPerValue] & present)));
        }
    }

private:
    static unsigned Bit(int board) { return 1u << board % kBoardsPerValue; }
    static std::string Name(int line, int first)
    {
        return fmt::sprintf("L%02d B%03d-%03d", line + 1, first + 1, first + kBoardsPerValue);
    }

    const std::string_view m_key;
    std::array<std::array<std::atomic<unsigned>, kBoardsPerLine / kBoardsPerValue + 1>, kLines> m_cleared{};
};

struct DebugState {
    std::atomic<bool> featuresInForce = false;
    std::atomic<int> dumpLength = kDefaultDumpLength;
    BoardFlags logBoards{"Debug/Capture Addresses/Log"};
    BoardFlags displayBoards{"Debug/Capture Addresses/Display"};
    std::mutex folderMutex;
    std::string folder;
};

DebugState& State()
{
    static DebugState state;
    return state;
}

TraceTargets PairAt(const DebugSwitchTable& table, int logId)
{
    return {table.Value(logId), table.Value(logId + 1)};
}

bool HasFlags(int line, int board)
{
    return line >= 0 && line < kLines && board >= 0 && board < kBoardsPerLine;
}

void PutFeaturesInForce(bool inForce)
{
    State().featuresInForce = inForce;
    inForce&& DebugFeatureSwitches().Value(kConsoleId) ? OpenDebugConsole() : CloseDebugConsole();
}

void ReadTable(std::string_view key, DebugSwitchTable& table)
{
    for (const DebugItem& item : table.Items()) {
        int value = item.byDefault;
        RegQueryInt(key, item.name, value);
        table.SetValue(item.id, value != 0);
    }
}

void WriteTable(std::string_view key, const DebugSwitchTable& table)
{
    for (const DebugItem& item : table.Items())
        // Inside a batch: the flush at its end reports a write that failed.
        static_cast<void>(RegSetDwordValue(key, item.name, table.Value(item.id)));
}

void ReadFolder()
{
    std::string folder;
    RegQueryStr(kDebugKey, "DebugFileFullPath", folder);
    const std::lock_guard lock(State().folderMutex);
    State().folder = folder.size() >= 3 && folder.size() <= 1023 ? folder : "";
}

} // namespace

DebugSwitchTable::DebugSwitchTable(std::vector<DebugItem> items) : m_items(std::move(items)), m_values(m_items.size())
{
    for (const DebugItem& item : m_items)
        SetValue(item.id, item.byDefault);
}

TraceTargets DebugTargets(DebugTrace trace)
{
    if (!State().featuresInForce)
        return {};
    return PairAt(DebugFeatureSwitches(), kConsoleId + 1 + 2 * static_cast<int>(trace));
}

TraceTargets CaptureTargets(CaptureField field)
{
    return PairAt(CaptureSwitches(), 2 * static_cast<int>(field));
}

TraceTargets CommandCaptureTargets(std::string_view command)
{
    constexpr std::string_view kLogPrefix = "LOG_";
    const DebugSwitchTable& table = CommandCaptureSwitches();
    for (const DebugItem& item : table.Items())
        if (item.kind == DebugItem::Kind::Log && std::string_view(item.name).substr(kLogPrefix.size()) == command)
            return PairAt(table, item.id);
    return PairAt(table, 0);
}

TraceTargets BoardCaptureTargets(int line, int board)
{
    if (!HasFlags(line, board))
        return CaptureTargets(CaptureField::OtherQuarvels);
    return {State().logBoards.Get(line, board), State().displayBoards.Get(line, board)};
}

void SetBoardCaptureTargets(int line, int board, TraceTargets targets)
{
    if (!HasFlags(line, board))
        return;
    State().logBoards.Set(line, board, targets.log);
    State().displayBoards.Set(line, board, targets.display);
}

int HexDumpLength()
{
    return State().dumpLength;
}

void SetHexDumpLength(int length)
{
    if (length >= 0 && length <= kMaxHexDumpLength)
        State().dumpLength = length;
}

std::string DebugFileFullPath()
{
    const std::lock_guard lock(State().folderMutex);
    return State().folder;
}

void ApplyDebugFeatures()
{
    PutFeaturesInForce(true);
}

void ReadDebugFeaturesFromRegistry()
{
    const Settings::Batch batch(TheSettings());
    ReadTable(kDebugKey, DebugFeatureSwitches());
    ReadTable(kCommandKey, CommandCaptureSwitches());
    ReadTable(kFieldKey, CaptureSwitches());

    // Earlier versions kept the boards' flags under this name, in another form.
    // An old key that stays does no harm: nothing reads it.
    static_cast<void>(DeleteRegKeyTree(kDebugKey, "Capture Address"));
    State().displayBoards.Read();
    State().logBoards.Read();

    int length = kDefaultDumpLength;
    RegQueryInt(kDebugKey, kDumpLengthName, length);
    SetHexDumpLength(length);
    ReadFolder();
    PutFeaturesInForce(TheHiddenModes().debugLevel > 0);
}

bool WriteDebugFeaturesToRegistry(std::span<const int> boardsPerLine)
{
    {
        const Settings::Batch batch(TheSettings());
        WriteTable(kDebugKey, DebugFeatureSwitches());
        WriteTable(kCommandKey, CommandCaptureSwitches());
        WriteTable(kFieldKey, CaptureSwitches());
        for (int line = 0; line < std::min(kLines, int(boardsPerLine.size())); ++line) {
            const int boards = std::min(boardsPerLine[line], kBoardsPerLine);
            State().displayBoards.Write(line, boards);
            State().logBoards.Write(line, boards);
        }
        // Inside a batch: the flush at its end reports a write that failed.
        static_cast<void>(RegSetDwordValue(kDebugKey, kDumpLengthName, HexDumpLength()));
    }
    if (TheSettings().Flush())
        return true;
    WarnAboutSettings("WriteDebugFeaturesToRegistry - Unable to store Debug Item Key values");
    return false;
}
