#include "core/files/drive_info.h"
#include "core/system/os_version.h"
#include "core/system/program_version.h"
#include "diagnostics/system_report/section.h"
#include "diagnostics/system_report/system_report.h"
#include "platform/drives.h"
#include "platform/home.h"

#include <QNetworkInterface>
#include <QSysInfo>

#include <pcap/pcap.h>
#include <pwd.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace {

// In megabytes, by the names of /proc/meminfo.
std::map<std::string, std::int64_t> ReadMemory()
{
    std::map<std::string, std::int64_t> memory;
    for (const std::string& line : KernelLines("/proc/meminfo")) {
        if (const auto words = Tokens(line, ": "); words.size() >= 2)
            memory.emplace(words[0], ParseNumber<std::int64_t>(words[1]).value_or(0) / 1024);
    }
    return memory;
}

const char* DriveTypeText(DriveType type)
{
    switch (type) {
    case DriveType::Removable: return "Removable drive";
    case DriveType::Fixed: return "Fixed drive";
    case DriveType::Remote: return "Remote (network) drive";
    case DriveType::CdRom: return "CD Rom";
    case DriveType::NoRoot: return "The root path is invalid. For example, no volume is mounted at the path";
    case DriveType::Unknown: break;
    }
    return "Cannot be determined";
}

std::string SizeText(float megabytes)
{
    return megabytes > 1024 ? fmt::sprintf("%.2fGB", megabytes / 1024)
                            : fmt::sprintf("%.2fMB", std::max(megabytes, 0.f));
}

// One that is not set stands as %NAME%.
std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return fmt::sprintf("%s=%s", name, value ? FromUtf8(value) : fmt::sprintf("%%%s%%", name));
}

bool HasNetwork()
{
    return std::ranges::any_of(QNetworkInterface::allInterfaces(), [](const QNetworkInterface& card) {
        return card.flags().testFlag(QNetworkInterface::IsRunning) && card.type() != QNetworkInterface::Loopback;
    });
}

} // namespace

bool PrintOsVersionInfo(const LineWriter& write, std::string_view end)
{
    const Section line(write, end, "OS VERSION INFO", 16);
    std::string text;
    const bool known = GetOsVersionText(text) != 0;
    line("%s", known ? text : "Invalid OS");
    line.Blank();
    return known;
}

void PrintMemoryStatus(const LineWriter& write, std::string_view end)
{
    const Section line(write, end, "MEMORY STATUS", 14);
    auto memory = ReadMemory();
    const std::int64_t total = memory["MemTotal"];
    const std::int64_t free = memory["MemAvailable"];
    if (total == 0)
        return;
    line("Physical memory in use: %d%%", (total - free) * 100 / total);
    line("Total physical memory:  %d MB", total);
    line("Free physical memory:   %d MB", free);
    line("Total committed memory: %d MB", total + memory["SwapTotal"]);
    line("Free memory to commit:  %d MB", free + memory["SwapFree"]);
}

void PrintDiskInfo(const LineWriter& write, std::string_view end)
{
    const Section line(write, end, "DISK INFO", 0);
    for (const Drive& drive : ListDrives()) {
        const int index = drive.letter - 'A';
        if (IsDriveMissing(index))
            continue;
        line("%sDrive %c: ", end, drive.letter);
        line("Drive Type:             %s", DriveTypeText(GetDriveType(index)));
        line("Drive Size:             %s", SizeText(GetDriveSizeMB(index)));
        line("Drive free space:       %s", SizeText(GetDriveFreeSpaceMB(index)));
        line("Drive free space:       %.2f%%", std::max(GetDriveFreePercent(index), 0.f));
        line("Drive Writable:         %s", IsDriveWritable(drive.letter) ? "YES" : "NO");
    }
}

void PrintWindowsEnvironmentInfo(const LineWriter& write, std::string_view end)
{
    const Section line(write, end, "WINDOWS ENVIRONMENT INFO", 25);
    line("Computer name:          %s", FromUtf8(QSysInfo::machineHostName().toStdString()));
    if (const passwd* user = getpwuid(getuid()))
        line("User name:              %s", FromUtf8(user->pw_name));
    line("Environment variables (partial list): ");
    for (const char* name : {"PATH", "LD_LIBRARY_PATH", "TMPDIR"})
        line("%s", Variable(name));
    line.Blank();
}

void PrintSystemInfo(const LineWriter& write, std::string_view end)
{
    const Section line(write, end, "SYSTEM INFO", 12);
    if (struct sysinfo info{}; sysinfo(&info) == 0) {
        line("System started %d Days %d Hours %d Minutes %d Sec Ago", info.uptime / 86400, info.uptime / 3600 % 24,
             info.uptime / 60 % 60, info.uptime % 60);
    }
    line(HasNetwork() ? "A network is present" : "No network present");
    line.Blank();
}

void PrintFilesVersion(const LineWriter& write, std::string_view end)
{
    const Section line(write, end, "FILES VERSION", 12);
    line.Blank();
    line("File %s:", FromUtf8(ProgramFile().native()));
    line("Version:               %s", kVersionText);
    line("Product Name:          %s", kApplicationName);
    line("Build Date:            %s", GetBuildTimeText());
    line.Blank();
    line("File Qt:");
    line("Version:               %s", qVersion());
    line.Blank();
    line("Packet Capture Drivers:");
    line("%s", pcap_lib_version());
    line.Blank();
    line.Blank();
}

void PrintStartupReport(const LineWriter& write, std::string_view end)
{
    PrintOsVersionInfo(write, end);
    for (const auto print :
         {PrintWindowsEnvironmentInfo, PrintCpuInfo, PrintNetworkInfo, PrintPowerInfo, PrintMouseInfo,
          PrintKeyboardInfo, PrintSystemInfo, PrintDisplayInfo, PrintMemoryStatus, PrintFilesVersion})
        print(write, end);
}

void PrintSystemReport(const LineWriter& write, std::string_view end)
{
    PrintOsVersionInfo(write, end);
    for (const auto print : {PrintMemoryStatus, PrintDiskInfo, PrintWindowsEnvironmentInfo, PrintCpuInfo,
                             PrintPowerInfo, PrintMouseInfo, PrintKeyboardInfo, PrintSystemInfo, PrintDisplayInfo})
        print(write, end);
}
