#include "core/settings/command_line.h"

#include "platform/text.h"

namespace {

using Info = CMyCommandLineInfo;

struct Option {
    std::string_view name;
    std::string_view alias;
    bool Info::*flag;
    std::string Info::*value = nullptr;
};

// The order counts: an option that still waits for its value takes any option listed after it as that value.
constexpr Option kOptions[] = {
    {"EXIT", "E", &Info::m_exit},
    {"AUTOSTART", "A", &Info::m_autoStart, &Info::m_autoStartFile},
    {"AUTOSTART_WITH_WARNINGS", "AW", &Info::m_autoStartWithWarnings, &Info::m_autoStartFile},
    {"AUTOSTART_WITH_WARNINGS_AND_SAME_LTU", "AWL", &Info::m_autoStartWithWarningsAndSameLtu, &Info::m_autoStartFile},
    {"MIN_UI", "MU", &Info::m_minimalInterface},
    {"CFG_SUBDIR", "CS", &Info::m_hasConfigSubFolder, &Info::m_configSubFolder},
    {"WND_CLASS", "WC", &Info::m_hasWindowClass, &Info::m_windowClass},
};

bool Names(std::string_view argument, const Option& option)
{
    if (!argument.starts_with('/') && !argument.starts_with('-'))
        return false;
    argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
    return EqualNoCase(argument, option.name) || EqualNoCase(argument, option.alias);
}

} // namespace

CMyCommandLineInfo::CMyCommandLineInfo(std::span<const char* const> arguments)
{
    for (const char* argument : arguments)
        ParseParam(argument);
}

void CMyCommandLineInfo::ParseParam(std::string_view argument)
{
    for (const Option& option : kOptions) {
        if (Names(argument, option)) {
            this->*option.flag = true;
            return;
        }
        // A value keeps a leading slash, with which a path of the host begins.
        if (this->*option.flag && option.value && (this->*option.value).empty()) {
            this->*option.value = argument;
            return;
        }
    }
}
