#include "diagnostics/instrument_tests/test_script.h"

#include "diagnostics/instrument/script/script_lines.h"

#include <charconv>

std::optional<std::string> ScriptReader::ReadLine()
{
    std::string line;
    char c = 0;
    bool any = false;
    while (line.size() < kLineLimit && m_in.get(c)) {
        any = true;
        if (c == '\n')
            break;
        line.push_back(c);
    }
    if (!any)
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

std::int64_t ScriptReader::Position()
{
    return static_cast<std::int64_t>(m_in.tellg());
}

bool ScriptReader::Seek(std::int64_t position)
{
    m_in.clear();
    return static_cast<bool>(m_in.seekg(position));
}

std::optional<std::string> ReadScriptTitle(const std::filesystem::path& path)
{
    ScriptReader reader(path);
    if (!reader.IsOpen())
        return std::nullopt;
    std::optional<std::string> line = reader.ReadLine();
    if (!line)
        return std::nullopt;
    line->erase(0, line->find_first_not_of(" \t"));
    return line;
}

std::optional<ScriptTests> ReadScriptTests(const std::filesystem::path& path, TestRunMode mode)
{
    ScriptReader reader(path);
    if (!reader.IsOpen())
        return std::nullopt;
    ScriptTests tests;
    std::optional<ScriptTest> pending;
    bool hidden = false;
    const auto list = [&] {
        if (pending && !hidden)
            tests.listed.push_back(*pending);
        pending.reset();
    };
    for (;;) {
        const std::int64_t position = reader.Position();
        const std::optional<std::string> line = reader.ReadLine();
        if (!line)
            break;
        if (line->starts_with("INTERNAL"))
            tests.internal = true;
        if (line->starts_with("TEST")) {
            if (tests.testLines == kMaxScriptTests)
                break;
            list();
            pending = ScriptTest{*line, position, tests.testLines++};
            hidden = false;
        } else if (mode == TestRunMode::GeophoneBasic && line->find("SIGNAL_TYPE") != std::string::npos &&
                   line->find("SINE") != std::string::npos) {
            hidden = true;
        }
    }
    list();
    return tests;
}

bool ScriptSuitsMode(const std::filesystem::path& path, TestRunMode mode)
{
    switch (mode) {
    case TestRunMode::Instrument: return !ScriptHasLine(path, "DRIVE", "OUT");
    case TestRunMode::GeophoneBasic: return ScriptHasLine(path, "ANALYSIS", "BOUNCEFIT");
    case TestRunMode::GeophoneAdvanced: return ScriptHasLine(path, "DRIVE", "OUT");
    }
    return true;
}

std::vector<std::string> ScriptWords(std::string_view line)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    while ((at = line.find_first_not_of(" \t\r\n", at)) != std::string_view::npos) {
        const std::size_t end = std::min(line.find_first_of(" \t\r\n", at), line.size());
        words.emplace_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

std::string WithLineEnd(std::string_view line)
{
    std::string text(line);
    if (text.empty() || text.back() != '\n')
        text += '\n';
    return text;
}

int LeadingNumber(std::string_view word)
{
    int number = 0;
    std::from_chars(word.data(), word.data() + word.size(), number);
    return number;
}
