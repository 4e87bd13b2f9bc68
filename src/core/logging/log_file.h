#pragma once

#include "core/logging/debug_console.h"
#include "platform/file.h"

#include <mutex>

// A numbered trace file, such as Ether_1.txt; the numbers run through all log files of the process. Any thread may
// write, and one call's output stays together. No line end is added. If the file cannot be created, Printf still
// reaches the console.
class CLogFile {
public:
    // The base name is a stored path.
    explicit CLogFile(std::string_view baseName, std::string_view extension = "txt");

    const std::string& GetFileName() const { return m_fileName; }
    bool HasFile() const { return static_cast<bool>(m_file); }

    template <class... Args>
    void Printf(bool stamp, bool toConsole, bool toFile, const char* format, const Args&... args)
    {
        if (toConsole || toFile)
            Print(stamp, toConsole, toFile, FormatLimited(kMaxDebugText, "\r\n", format, args...));
    }

    template <class... Args>
    void PrintfStamped(const char* format, const Args&... args)
    {
        Printf(true, false, true, format, args...);
    }

    // 32 bytes a line, their offsets counted from the base.
    void HexDump(bool stamp, bool toConsole, bool toFile, std::uint32_t base, ByteSpan bytes);

private:
    void Print(bool stamp, bool toConsole, bool toFile, std::string_view text);
    void Emit(bool toConsole, bool toFile, std::string_view text);

    const std::string m_fileName;
    std::mutex m_mutex;
    File m_file;
};
