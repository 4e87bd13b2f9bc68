#pragma once

#include "platform/file.h"

#include <mutex>
#include <string_view>

// A text file that any thread may write to, or find closed.
class SideLog {
public:
    // A file that cannot be opened leaves the log closed.
    void Open(std::string_view storedPath, File::Mode mode);
    void Close();
    bool IsOpen() const;
    // False while the log is closed.
    [[nodiscard]] bool Write(std::string_view text);

private:
    mutable std::mutex m_mutex;
    File m_file;
};

// The two logs of the serial input, which lie beside the survey log and follow it to each new line.
struct SideLogs {
    // Call it whenever CParams::m_LogFileName changes. The test log is started anew, and only in the serial input's
    // test mode.
    void ReopenSideLogs(std::string_view surveyLogPath, bool serialTestMode);
    void CloseSideLogs();

    SideLog navigation;
    SideLog serialTest;
};
