#include "core/logging/error_log.h"

#include "core/files/archive_files.h"
#include "core/files/file_helpers.h"
#include "core/files/folders.h"
#include "core/logging/debug_console.h"
#include "core/system/os_version.h"
#include "core/system/program_version.h"

#include <algorithm>

namespace {

constexpr std::string_view kPrefix = "QV__Error__";
constexpr std::string_view kExtension = "log";
constexpr int kMaxArchives = 500;
constexpr int kMinFreeMegabytes = 10;
constexpr int kMaxBlankLines = 50;

struct ErrorLog {
    std::recursive_mutex mutex;
    std::string path;
    std::uint64_t sizeLimit = 1'000'000'000;
    File dump;
};

ErrorLog& TheLog()
{
    static ErrorLog log;
    return log;
}

// Why the present file will not do; nothing when it will.
std::optional<std::string_view> ReasonForNewFile(const File& file)
{
    if (!file)
        return "could not be openned";
    if (file.Size() > TheLog().sizeLimit)
        return "was too big";
    return std::nullopt;
}

// The file is opened for each line, so that a log which was moved or deleted is noticed and replaced.
bool Append(std::string_view text)
{
    const auto lock = LockErrorLog();
    const std::string path = GetErrorLogPath();
    File file = FileExists(path) ? CreateFullAccessFile(path, File::Mode::Append) : File();
    if (const auto reason = ReasonForNewFile(file)) {
        StartNewErrorLogFile();
        file = CreateFullAccessFile(TheLog().path, File::Mode::Append);
        file.Write(fmt::format("??? New error log file created because previous error log file {}\r\n", *reason));
    }
    return file.Write(text);
}

std::vector<std::string> FirstOf(std::vector<std::string> names, std::size_t count)
{
    names.resize(std::min(count, names.size()));
    return names;
}

} // namespace

void StartNewErrorLogFile()
{
    const auto lock = LockErrorLog();
    TheLog().path = MakeArchiveFileName(kDiagnosticFolder, kPrefix, kExtension, kMaxArchives, 0, kMinFreeMegabytes);
    // A start within the same second gets the same name, and must not empty the log of the one before.
    CreateFullAccessFile(TheLog().path, File::Mode::Append);
}

void StartErrorLog()
{
    std::string system;
    if (GetOsVersionText(system) == 0)
        system = "Could not detect OS";
    const std::string rule(45, '-');

    const auto lock = LockErrorLog();
    StartNewErrorLogFile();
    AppendErrorLogLine("%s", rule);
    AppendErrorLogLine("%s", kApplicationName);
    AppendErrorLogLine("QV Version %s RTM Release", kVersionText);
    AppendErrorLogLine("%s", system);
    AppendErrorLogLine("%s", rule);
    AppendErrorLogBlankLines(1);
}

std::string GetErrorLogPath()
{
    const auto lock = LockErrorLog();
    if (TheLog().path.empty())
        StartNewErrorLogFile();
    return TheLog().path;
}

void SetErrorLogSizeLimit(std::uint64_t bytes)
{
    const auto lock = LockErrorLog();
    TheLog().sizeLimit = bytes;
}

std::unique_lock<std::recursive_mutex> LockErrorLog()
{
    return std::unique_lock(TheLog().mutex);
}

bool WriteErrorLogText(bool stamp, bool toConsole, bool toFile, std::string_view text)
{
    const auto lock = LockErrorLog();
    const std::string line = fmt::format("{}{}\n", stamp ? LogTimeStamp() : "", text);
    if (toConsole)
        PrintToConsole(line);
    return toFile ? Append(line) : toConsole;
}

void AppendErrorLogBlankLines(int count)
{
    Append(std::string(std::clamp(count, 0, kMaxBlankLines), '\n'));
}

ErrorLogDump::ErrorLogDump() : LineWriter(WriteErrorLogDumpLine), m_lock(LockErrorLog())
{
    // A log that cannot be opened takes no dump either; the dump is there for diagnosis only.
    static_cast<void>(OpenErrorLogForDump());
}

ErrorLogDump::~ErrorLogDump()
{
    CloseErrorLogForDump();
}

bool OpenErrorLogForDump()
{
    const auto lock = LockErrorLog();
    TheLog().dump = CreateFullAccessFile(GetErrorLogPath(), File::Mode::Append);
    return static_cast<bool>(TheLog().dump);
}

bool WriteErrorLogDumpLine(std::string_view text)
{
    const auto lock = LockErrorLog();
    return TheLog().dump && TheLog().dump.Write(LogTimeStamp().append(text));
}

void CloseErrorLogForDump()
{
    const auto lock = LockErrorLog();
    TheLog().dump = File();
}

std::vector<std::string> GetLastErrorLogFiles(std::size_t count)
{
    auto names = ListArchiveFiles(kDiagnosticFolder, kPrefix, kExtension);
    std::ranges::reverse(names);
    return FirstOf(std::move(names), count);
}

std::vector<std::string> GetFirstErrorLogFiles(std::size_t count)
{
    return FirstOf(ListArchiveFiles(kDiagnosticFolder, kPrefix, kExtension), count);
}
