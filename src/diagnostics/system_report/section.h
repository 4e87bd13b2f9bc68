#pragma once

#include "core/logging/line_writer.h"
#include "platform/text.h"

#include <fstream>
#include <vector>

// Writes the heading of a section, and then its lines.
class Section {
public:
    Section(const LineWriter& write, std::string_view end, const char* title, std::size_t underline)
        : m_write(write), m_end(end)
    {
        Blank();
        (*this)("%s:", title);
        if (underline > 0)
            (*this)("%s", std::string(underline, '-'));
    }

    template <class... Args>
    void operator()(const char* format, const Args&... args) const
    {
        m_write("%s%s", FormatLimited(std::string::npos, "", format, args...), m_end);
    }

    void Blank() const { m_write("%s", m_end); }

private:
    const LineWriter& m_write;
    std::string_view m_end;
};

// Of a file of the kernel, which has no size to go by. None when it cannot be read.
inline std::vector<std::string> KernelLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}
