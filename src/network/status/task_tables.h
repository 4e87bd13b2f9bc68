#pragma once

// The boards' task tables, with the most stack that each task of each program version has ever used. The maxima are
// kept in the settings under "Firmware Debug", so that they survive restarts and show which program versions run
// short of stack.

#include "network/boards/status_commands.h"

#include <mutex>

class LineWriter;

// The names of the tasks by their place in the table, for the two board programs (0 the loader, 1 the seismic code).
std::string_view TaskName(std::uint32_t softwareCode, std::size_t position);

// "%u.%u.%u" of the software code and the version: the table's name in the settings.
std::string TaskTableVersionText(const FirmwareTaskTable& table);

// Tell the operator of a failure. Without boards there is nothing to keep, and both succeed.
[[nodiscard]] bool StoreFirmwareTaskTable(const FirmwareTaskTable& table, bool noBoards = false);
// The values that are missing are stored with those of `table`.
[[nodiscard]] bool LoadFirmwareTaskTable(std::string_view version, FirmwareTaskTable& table, bool noBoards = false);

class FirmwareTaskStore {
public:
    explicit FirmwareTaskStore(bool noBoards = false) : m_noBoards(noBoards) {}

    // Asks the board for its table and keeps what exceeds the stored maxima. The number of tasks, 0 for a board that
    // has reset into a loader too old to answer, or -1. Any thread.
    int GetAndStoreTaskInfo(StatusCommands& status, int line, int board, FirmwareTaskTable* reply = nullptr);

    // Empty for a code other than 0 and 1.
    FirmwareTaskTable Stored(std::uint32_t softwareCode) const;
    // Both stored tables, the seismic code's first.
    void Print(const LineWriter& write, std::string_view end) const;

private:
    mutable std::mutex m_mutex;
    std::array<FirmwareTaskTable, 2> m_stored;
    bool m_noBoards;
};

// The board debugger's texts. Lines end in "\r\n".
inline constexpr std::string_view kRegisterHeading = " MODE1    MODE2    IRPTL    IMASK    MASKP    USTAT1   USTAT2";
inline constexpr std::string_view kTaskHeading =
    "      TASK NAME           STATE   SP     SPEND  SPBEG   SIZE      USED  "
    "    MAX USED      FREE     MIN FREE";
std::string FormatMemoryWords(ByteSpan bytes);
std::string FormatRegisters(const BoardRegisters& registers);
std::string FormatTaskTable(const FirmwareTaskTable& reply, const FirmwareTaskTable& stored);
