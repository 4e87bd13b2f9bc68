// The network part of the controller's start-up, on the real cards, with its progress on standard output.
// Afterwards it polls the boards once for each line of standard input. With a board (from 1) and a port, it traces the
// frames that line 1 takes from that board on that port.
//
//     bring_up PROGRAM CLOCK-SPEED [BOARD PORT]

#include "core/files/folders.h"
#include "core/settings/hidden_modes.h"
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

// The switches that a service engineer would set to watch one board on one port. They take effect only in the
// debugging mode.
void TraceOneBoard(int board, int port)
{
    TheHiddenModes().debugLevel = 1;
    for (const DebugItem& item : DebugFeatureSwitches().Items())
        if (item.name == "LogPacketLevel2")
            DebugFeatureSwitches().SetValue(item.id, 1);
    constexpr std::array<std::string_view, 9> kPorts{
        "LogCaptureCmdPort",    "LogCaptureAcqRespPort", "LogCaptureCmdRespPort",
        "LogCaptureStatusPort", "LogCaptureNoisePort",   "LogCaptureDataPort",
        "LogCaptureFilePort",   "LogCaptureDebugPort",   "LogCaptureOtherPort"};
    for (const DebugItem& item : CaptureSwitches().Items()) {
        const auto named = std::ranges::find(kPorts, item.name);
        const bool otherPort = named != kPorts.end() && named - kPorts.begin() != std::min(port, 8);
        CaptureSwitches().SetValue(item.id, !otherPort && item.name != "LogCaptureOtherQuarvels");
    }
    for (const DebugItem& item : CommandCaptureSwitches().Items())
        CommandCaptureSwitches().SetValue(item.id, 1);
    for (int other = 0; other < kMaxBoards; ++other)
        SetBoardCaptureTargets(0, other, {.log = other == board - 1, .display = false});
    ApplyDebugFeatures();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 5)
        return 2;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Clock::SetSpeed(std::stod(argv[2]));
    LogNetworkErrors();
    if (argc == 5)
        TraceOneBoard(std::stoi(argv[3]), std::stoi(argv[4]));

    CInitInfo config;
    if (!config.ReadQuarvelLayoutFromIniFile())
        return 1;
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
