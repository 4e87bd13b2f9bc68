#include "core/system/os_version.h"

#include "platform/text.h"

#include <QString>
#include <QSysInfo>
#include <fmt/format.h>

int GetOsVersionText(std::string& text, bool* is64Bit)
{
    const bool wide = QSysInfo::currentCpuArchitecture().contains("64");
    if (is64Bit)
        *is64Bit = wide;

    const std::string kernel = QSysInfo::kernelVersion().toStdString();
    const auto numbers = Split(kernel, '.');
    if (numbers.size() < 2)
        return 0;
    text += fmt::format("{} {}-bit  Version Linux {}", FromUtf8(QSysInfo::prettyProductName().toStdString()),
                        wide ? 64 : 32, kernel);
    return LeadingInt(numbers[0]) * 100 + LeadingInt(numbers[1]);
}
