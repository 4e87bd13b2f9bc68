// The network part of the controller's start-up, on the real cards, with its progress on standard output.
// Afterwards it polls the boards once for each line of standard input.
//
//     bring_up PROGRAM CLOCK-SPEED

#include "core/folders.h"
#include "model/config/init_info.h"
#include "network/slave_driver.h"
#include "platform/drives.h"

#include <iostream>

namespace {

class PrintedProgress : public ProgressSink {
public:
    void AddLine(std::string_view text) override { fmt::print("{}\n", text); }
    void AddPlainLine(std::string_view text) override { AddLine(text); }
    void ShowStatus(std::string_view text) override { AddLine(text); }
    void ShowStatusOnly(std::string_view) override {}
    bool IsCancelled() override { return false; }
    bool WaitWhilePaused() override { return false; }
};

void LogNetworkErrors()
{
    std::filesystem::create_directories(ResolvePath(MakeParamsFilePath(kDiagnosticFolder)));
    for (const DebugItem& item : DebugFeatureSwitches().Items())
        DebugFeatureSwitches().SetValue(item.id, item.kind == DebugItem::Kind::Log && item.level == 1);
    ApplyDebugFeatures();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Clock::SetSpeed(std::stod(argv[2]));
    LogNetworkErrors();

    CInitInfo config;
    config.ReadQuarvelLayoutFromIniFile();
    PrintedProgress progress;
    CSlaveDriver driver(config);
    const CSlaveDriver::ProgressScope reporting(driver, progress);
    if (driver.FindLinesOnAllNetworkCards().value_or(0) == 0 || !driver.CreateStatusAndResponseThreads() ||
        !driver.CheckAllBoards())
        return 1;
    driver.ShowSystemSummary();

    const auto ignore = [](const BoardPacket&) {};
    if (!driver.LoadSeismicCode(argv[1]) || !driver.SetNetworkParameterCmd() ||
        !driver.CreateNoiseDataThreads(ignore) || !driver.CreateShotDataThreads(ignore))
        return 1;
    fmt::print("ready\n");

    for (std::string line; std::getline(std::cin, line);)
        fmt::print("{}\n", driver.Status().GetQuarvelExtendedInfo() ? "answered" : "silent");
    return 0;
}
