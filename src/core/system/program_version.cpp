#include "core/system/program_version.h"

#include "platform/clock.h"
#include "platform/home.h"
#include "platform/text.h"

// Taken from the file and not compiled in, so that the same sources always give the same program.
std::string GetBuildTimeText()
{
    std::error_code error;
    const auto written = std::filesystem::last_write_time(ProgramFile(), error);
    return error ? "unknown"
                 : FormatTime("%b %e %Y %H:%M:%S", Clock::Local(std::chrono::file_clock::to_sys(written)).fields);
}
