#include "core/logging/log_file.h"

#include "core/files/file_helpers.h"

#include <atomic>

namespace {

constexpr std::size_t kBytesPerLine = 32;
constexpr std::size_t kBytesPerGroup = 8;

std::atomic<int> lastFileNumber = 0;

void AppendHexLine(std::string& text, std::size_t offset, ByteSpan bytes)
{
    const auto out = std::back_inserter(text);
    fmt::format_to(out, "{:06X}: ", offset);
    std::string characters(kBytesPerLine, '.');
    for (std::size_t i = 0; i < kBytesPerLine; ++i) {
        if (i > 0 && i % kBytesPerGroup == 0)
            text += " :";
        if (i >= bytes.size()) {
            text += "   ";
            continue;
        }
        fmt::format_to(out, " {:02X}", bytes[i]);
        if (bytes[i] >= ' ' && bytes[i] <= '~')
            characters[i] = char(bytes[i]);
    }
    fmt::format_to(out, "    {}\r\n", characters);
}

} // namespace

CLogFile::CLogFile(std::string_view baseName, std::string_view extension)
    : m_fileName(fmt::format("{}_{}.{}", baseName, ++lastFileNumber, extension.empty() ? "txt" : extension)),
      m_file(CreateFullAccessFile(m_fileName))
{}

void CLogFile::HexDump(bool stamp, bool toConsole, bool toFile, std::uint32_t base, ByteSpan bytes)
{
    if (!m_file || !(toConsole || toFile))
        return;
    const std::lock_guard lock(m_mutex);
    const std::string prefix = stamp ? LogTimeStamp() : "";
    std::string text;
    for (std::size_t offset = 0; offset < bytes.size(); offset += kBytesPerLine) {
        text += prefix;
        AppendHexLine(text, base + offset, bytes.subspan(offset));
    }
    Emit(toConsole, toFile, text);
}

void CLogFile::Print(bool stamp, bool toConsole, bool toFile, std::string_view text)
{
    const std::lock_guard lock(m_mutex);
    Emit(toConsole, toFile, (stamp ? LogTimeStamp() : "").append(text));
}

void CLogFile::Emit(bool toConsole, bool toFile, std::string_view text)
{
    if (toConsole)
        PrintToConsole(text);
    if (toFile && m_file)
        m_file.Write(text);
}
