#pragma once

#include <span>
#include <string>
#include <string_view>

// The controller's options. Each begins with a slash or a hyphen, in any case; what is not known is ignored.
class CMyCommandLineInfo {
public:
    CMyCommandLineInfo() = default;
    // The arguments after the program's name.
    explicit CMyCommandLineInfo(std::span<const char* const> arguments);

    void ParseParam(std::string_view argument);

    bool m_exit = false;                            // EXIT, E
    bool m_autoStart = false;                       // AUTOSTART, A
    bool m_autoStartWithWarnings = false;           // AUTOSTART_WITH_WARNINGS, AW
    bool m_autoStartWithWarningsAndSameLtu = false; // AUTOSTART_WITH_WARNINGS_AND_SAME_LTU, AWL
    bool m_minimalInterface = false;                // MIN_UI, MU
    bool m_hasConfigSubFolder = false;              // CFG_SUBDIR, CS
    bool m_hasWindowClass = false;                  // WND_CLASS, WC
    std::string m_autoStartFile;
    std::string m_configSubFolder;
    std::string m_windowClass;
};
