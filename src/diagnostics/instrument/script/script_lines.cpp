#include "diagnostics/instrument/script/script_lines.h"

#include "platform/file.h"
#include "platform/text.h"

bool ScriptHasLine(const std::filesystem::path& path, std::string_view first, std::string_view second)
{
    const auto text = ReadTextFile(path);
    if (!text)
        return false;
    for (std::string_view line : Split(*text, '\n')) {
        const auto words = Tokens(line, " \t\r");
        if (words.size() >= 2 && words[0] == first && words[1] == second)
            return true;
    }
    return false;
}
