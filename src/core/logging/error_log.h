#pragma once

// The diagnostic log of the whole run, a file in the Diagnostic folder. Any thread may write. The writers give false
// when the line is lost.

#include "core/logging/line_writer.h"

#include <cstdint>
#include <mutex>
#include <vector>

inline constexpr std::size_t kMaxErrorLogLine = 2000;

// Moves the log to a new file named after the present time, creates it and prunes the older ones.
void StartNewErrorLogFile();
// Begins a new file with the lines that name the program and the system.
void StartErrorLog();
// A stored path.
std::string GetErrorLogPath();
// A file above the limit, 1,000,000,000 bytes at first, is left for a new one.
void SetErrorLogSizeLimit(std::uint64_t bytes);

// Keeps other threads' lines out for as long as it is held. The writers may be called under it.
[[nodiscard]] std::unique_lock<std::recursive_mutex> LockErrorLog();

// One line of any length; the line end is added. False also when neither target is chosen.
bool WriteErrorLogText(bool stamp, bool toConsole, bool toFile, std::string_view text);
// At most 50.
void AppendErrorLogBlankLines(int count);

template <class... Args>
bool WriteErrorLog(bool stamp, bool toConsole, bool toFile, const char* format, const Args&... args)
{
    return (toConsole || toFile) &&
           WriteErrorLogText(stamp, toConsole, toFile, FormatLimited(kMaxErrorLogLine, "", format, args...));
}

template <class... Args>
bool AppendErrorLogLine(const char* format, const Args&... args)
{
    return WriteErrorLog(true, false, true, format, args...);
}

// Holds the log open and locked for a long dump. Each call writes one time-stamped text and adds no line end.
//
//     const ErrorLogDump dump;
//     PrintMemoryStatus(dump, "\n");
class ErrorLogDump : public LineWriter {
public:
    ErrorLogDump();
    ErrorLogDump(const ErrorLogDump&) = delete;
    ErrorLogDump& operator=(const ErrorLogDump&) = delete;
    ~ErrorLogDump();

private:
    std::unique_lock<std::recursive_mutex> m_lock;
};

// What ErrorLogDump does, step by step. The caller holds LockErrorLog() throughout.
[[nodiscard]] bool OpenErrorLogForDump();
bool WriteErrorLogDumpLine(std::string_view text);
void CloseErrorLogForDump();

// The names, without their folder, of the newest logs (newest first) and of the oldest (oldest first).
std::vector<std::string> GetLastErrorLogFiles(std::size_t count);
std::vector<std::string> GetFirstErrorLogFiles(std::size_t count);
