#include "network/status/task_tables.h"

#include "core/logging/line_writer.h"
#include "core/settings/registry.h"

#include <numeric>

namespace {

constexpr std::string_view kFirmwareDebugKey = "Firmware Debug";
// A board that has reset runs its loader, which answers the question from this version on.
constexpr FirmwareVersion kTaskInfoLoader{2, 727};

constexpr std::array<std::string_view, 15> kLoaderTasks{"Spox",
                                                        "Led",
                                                        "Power",
                                                        "Watchdog",
                                                        "DebugRouter",
                                                        "SwitchEtherAdapter",
                                                        "PcCmdRouter",
                                                        "CmdResponseRouter",
                                                        "AcqCmdResponseRouter",
                                                        "AcqDataRouter",
                                                        "NoiseDataRouter",
                                                        "StatusRouter",
                                                        "PcFileRouter",
                                                        "Reserved0Router",
                                                        "Reserved1Router"};
constexpr std::array<std::string_view, 18> kSeismicTasks{"Spox",
                                                         "Acq Interface",
                                                         "Holdoff",
                                                         "Acq",
                                                         "Data",
                                                         "ChngParam",
                                                         "Led",
                                                         "Watchdog",
                                                         "DebugRouter",
                                                         "SwitchEtherAdapter",
                                                         "Noise",
                                                         "PcCmdRouter",
                                                         "CmdResponseRouter",
                                                         "AcqCmdResponseRouter",
                                                         "AcqDataRouter",
                                                         "NoiseDataRouter",
                                                         "StatusRouter",
                                                         "PcFileRouter"};

const char* StateText(std::uint32_t state)
{
    static constexpr std::array<const char*, 4> kStates{"RUNNING ", "READY   ", "BLOCKED ", "EXITED  "};
    return state < kStates.size() ? kStates[state] : "UNKNOWN ";
}

// A running task's stack pointer is moving, and an unknown one's means nothing.
bool HasStackPointer(std::uint32_t state)
{
    return state >= 1 && state <= 3;
}

int Percent(std::int64_t part, std::int64_t whole)
{
    return static_cast<int>(part * 100 / (whole == 0 ? 1 : whole));
}

// The places of the tasks, ordered by where their stacks end.
std::vector<std::size_t> ByStackEnd(const FirmwareTaskTable& table)
{
    std::vector<std::size_t> order(table.tasks.size());
    std::iota(order.begin(), order.end(), 0);
    std::ranges::stable_sort(order, {}, [&](std::size_t i) { return table.tasks[i].stackEnd; });
    return order;
}

std::string TaskKey(std::string_view version)
{
    return RegSubKey(kFirmwareDebugKey, version);
}

} // namespace

std::string_view TaskName(std::uint32_t softwareCode, std::size_t position)
{
    const std::span<const std::string_view> names = softwareCode == 0
                                                        ? std::span<const std::string_view>(kLoaderTasks)
                                                        : std::span<const std::string_view>(kSeismicTasks);
    return softwareCode <= 1 && position < names.size() ? names[position] : std::string_view();
}

std::string TaskTableVersionText(const FirmwareTaskTable& table)
{
    return fmt::sprintf("%u.%u.%u", table.softwareCode, table.version.major, table.version.minor);
}

bool StoreFirmwareTaskTable(const FirmwareTaskTable& table, bool noBoards)
{
    if (noBoards)
        return true;
    const std::string key = TaskKey(TaskTableVersionText(table));
    const Settings::Batch batch(TheSettings());
    if (!RegSetDwordValue(key, "SoftwareCode", table.softwareCode) ||
        !RegSetDwordValue(key, "MajorVersion", table.version.major) ||
        !RegSetDwordValue(key, "MinorVersion", table.version.minor) ||
        !RegSetDwordValue(key, "TotalTasks", std::min(table.tasks.size(), FirmwareTaskTable::kMaxTasks))) {
        WarnAboutSettings("Unable to write firmware debug version values in registry");
        return false;
    }
    for (std::size_t i = 0; i < std::min(table.tasks.size(), FirmwareTaskTable::kMaxTasks); ++i) {
        const FirmwareTask& task = table.tasks[i];
        const std::string taskKey = RegSubKey(key, std::to_string(i));
        if (!RegSetDwordValue(taskKey, "TaskState", task.state) ||
            !RegSetDwordValue(taskKey, "StackSize", task.stackSize) ||
            !RegSetDwordValue(taskKey, "MaxStackSizeUsed", task.maxStackUsed) ||
            !RegSetDwordValue(taskKey, "StackPtr", task.stackPointer) ||
            !RegSetDwordValue(taskKey, "StackPtrEnd", task.stackEnd)) {
            WarnAboutSettings("Unable to write firmware debug stack values in registry");
            return false;
        }
    }
    return true;
}

bool LoadFirmwareTaskTable(std::string_view version, FirmwareTaskTable& table, bool noBoards)
{
    if (noBoards)
        return true;
    const std::string key = TaskKey(version);
    unsigned total = static_cast<unsigned>(table.tasks.size());
    if (!RegQueryUINT(key, "SoftwareCode", table.softwareCode) ||
        !RegQueryUINT(key, "MajorVersion", table.version.major) ||
        !RegQueryUINT(key, "MinorVersion", table.version.minor) || !RegQueryUINT(key, "TotalTasks", total)) {
        WarnAboutSettings("Unable to read firmware debug version values in registry");
        return false;
    }
    table.tasks.resize(std::min<std::size_t>(total, FirmwareTaskTable::kMaxTasks));
    for (std::size_t i = 0; i < table.tasks.size(); ++i) {
        FirmwareTask& task = table.tasks[i];
        const std::string taskKey = RegSubKey(key, std::to_string(i));
        if (!RegQueryUINT(taskKey, "TaskState", task.state) || !RegQueryUINT(taskKey, "StackSize", task.stackSize) ||
            !RegQueryUINT(taskKey, "MaxStackSizeUsed", task.maxStackUsed) ||
            !RegQueryUINT(taskKey, "StackPtr", task.stackPointer) ||
            !RegQueryUINT(taskKey, "StackPtrEnd", task.stackEnd)) {
            WarnAboutSettings(fmt::sprintf("Unable to read registry key for firmware debug stack number %d", i));
            return false;
        }
    }
    return true;
}

int FirmwareTaskStore::GetAndStoreTaskInfo(StatusCommands& status, int line, int board, FirmwareTaskTable* reply)
{
    const BoardInfo info = status.Records().Info(line, board);
    if (info.hasReset && info.loaderVersion < kTaskInfoLoader)
        return 0;
    const std::optional<FirmwareTaskTable> table = status.GetTaskInfo(line, board);
    if (!table)
        return -1;
    if (reply)
        *reply = *table;
    if (table->softwareCode > 1)
        return -1;

    const std::scoped_lock lock(m_mutex);
    FirmwareTaskTable& stored = m_stored[table->softwareCode];
    if (stored.version != table->version) {
        stored = FirmwareTaskTable{table->softwareCode, table->version, {}};
        // Without a stored table the one just read is kept from scratch.
        static_cast<void>(LoadFirmwareTaskTable(TaskTableVersionText(*table), stored, m_noBoards));
    }
    bool changed = false;
    if (stored.tasks.size() < table->tasks.size())
        stored.tasks.resize(table->tasks.size());
    for (std::size_t i = 0; i < table->tasks.size(); ++i)
        if (table->tasks[i].maxStackUsed > stored.tasks[i].maxStackUsed) {
            stored.tasks[i] = table->tasks[i];
            changed = true;
        }
    if (changed) {
        stored.softwareCode = table->softwareCode;
        stored.version = table->version;
        stored.tasks.resize(std::max(stored.tasks.size(), table->tasks.size()));
        // The operator has been told of a table that could not be stored.
        static_cast<void>(StoreFirmwareTaskTable(stored, m_noBoards));
    }
    return static_cast<int>(table->tasks.size());
}

FirmwareTaskTable FirmwareTaskStore::Stored(std::uint32_t softwareCode) const
{
    const std::scoped_lock lock(m_mutex);
    return softwareCode <= 1 ? m_stored[softwareCode] : FirmwareTaskTable{};
}

void FirmwareTaskStore::Print(const LineWriter& write, std::string_view end) const
{
    const std::string lineEnd(end);
    for (const std::uint32_t code : {1u, 0u}) {
        const FirmwareTaskTable table = Stored(code);
        if (table.tasks.empty())
            continue;
        write("%s", lineEnd);
        write("TASK INFO:%s", lineEnd);
        write("-----------%s", lineEnd);
        write("      TASK NAME          STATE        SP     SPEND     SPBEG    SIZE         USED          FREE%s",
              lineEnd);
        std::int64_t size = 0;
        std::int64_t used = 0;
        for (const std::size_t i : ByStackEnd(table)) {
            const FirmwareTask& task = table.tasks[i];
            const std::int64_t free = std::int64_t{task.stackSize} - task.maxStackUsed;
            std::string text = fmt::sprintf("%22s %8s ", TaskName(code, i), StateText(task.state));
            text += HasStackPointer(task.state) ? fmt::sprintf("%08X  ", task.stackPointer) : "????????  ";
            text += fmt::sprintf("%08X  %08X  %5d  %5d (%3d%%)  %5d (%3d%%)  ", task.stackEnd,
                                 task.stackEnd + task.stackSize, task.stackSize, task.maxStackUsed,
                                 Percent(task.maxStackUsed, task.stackSize), free, Percent(free, task.stackSize));
            write("%s%s", text, lineEnd);
            size += task.stackSize;
            used += task.maxStackUsed;
        }
        write("%s", lineEnd);
        write("Total                                                         %5d  %5d (%3d%%)  %5d (%3d%%)%s", size,
              used, Percent(used, size), size - used, Percent(size - used, size), lineEnd);
    }
}

std::string FormatMemoryWords(ByteSpan bytes)
{
    ByteReader in(bytes);
    std::string text;
    for (std::size_t i = 0; in.Remaining() >= 4; ++i) {
        const bool endOfLine = i % 8 == 7 || in.Remaining() < 8;
        text += fmt::sprintf(endOfLine ? "%08x\r\n" : "%08x ", in.U32());
    }
    return text;
}

std::string FormatRegisters(const BoardRegisters& registers)
{
    std::string text;
    for (const std::uint32_t value : registers)
        text += fmt::sprintf("%08x ", value);
    return text;
}

std::string FormatTaskTable(const FirmwareTaskTable& reply, const FirmwareTaskTable& stored)
{
    std::string text;
    std::int64_t size = 0, used = 0, storedSize = 0, storedUsed = 0;
    const auto share = [](std::int64_t part, std::int64_t whole) { return Percent(part, whole); };
    for (const std::size_t i : ByStackEnd(reply)) {
        const FirmwareTask& task = reply.tasks[i];
        const FirmwareTask best = i < stored.tasks.size() ? stored.tasks[i] : task;
        text += fmt::sprintf("%22s %8s ", TaskName(reply.softwareCode, i), StateText(task.state));
        text += HasStackPointer(task.state) ? fmt::sprintf("%6x ", task.stackPointer) : "?????? ";
        text += fmt::sprintf("%06x %06x  %5d  ", task.stackEnd, task.stackEnd + task.stackSize, task.stackSize);
        const std::int64_t free = std::int64_t{task.stackSize} - task.maxStackUsed;
        const std::int64_t minFree = std::int64_t{best.stackSize} - best.maxStackUsed;
        text += fmt::sprintf("%5d %3d%%  %5d %3d%%  %5d %3d%%  %5d %3d%%\r\n", task.maxStackUsed,
                             share(task.maxStackUsed, task.stackSize), best.maxStackUsed,
                             share(best.maxStackUsed, best.stackSize), free, share(free, task.stackSize), minFree,
                             share(minFree, best.stackSize));
        size += task.stackSize;
        used += task.maxStackUsed;
        storedSize += best.stackSize;
        storedUsed += best.maxStackUsed;
    }
    text += fmt::sprintf("Total                                                 %5d  %5d %3d%%  %5d %3d%%  %5d %3d%%  "
                         "%5d %3d%%\r\n",
                         size, used, share(used, size), storedUsed, share(storedUsed, storedSize), size - used,
                         share(size - used, size), storedSize - storedUsed, share(storedSize - storedUsed, storedSize));
    return text;
}
