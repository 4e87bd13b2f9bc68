#include "display/shot/shot_disp_ops.h"

#include "display/display_windows.h"
#include "display/shot/shot_settings.h"
#include "model/params/live_params.h"

#include <array>

namespace {

constexpr int kGainStepDb = 3;

// The settings record goes with the command, so that the window draws exactly what the parameter set held.
void SendShotSettings(DisplayWindows& windows)
{
    auto settings = std::make_shared<const DispParams>(FillShotDispParams(windows.Params().Live()));
    windows.Send(WindowKind::Shot, DisplayCmd::NewSettings{std::move(settings)});
    windows.Post(WindowKind::NoiseMonitor, DisplayCmd::NewSettings{});
}

void StepFixedGains(DisplayWindows& windows, DisplayCmd::ChangeGain change)
{
    CParams& p = windows.Params().Live();
    p.m_bAgcOn = false;
    p.m_bNormalizeOn = false;
    windows.Post(WindowKind::Shot, DisplayCmd::SetGainStyle{false});
    windows.Post(WindowKind::Shot, change);
}

void SetGainStyle(DisplayWindows& windows, bool agc, bool normalize)
{
    CParams& p = windows.Params().Live();
    p.m_bAgcOn = agc;
    p.m_bNormalizeOn = normalize;
    SendShotSettings(windows);
}

} // namespace

void PrintShotDisp(DisplayWindows& windows)
{
    SendShotSettings(windows);
    windows.Send(WindowKind::Shot, DisplayCmd::Print{});
}

void IncreaseShotDispGain(DisplayWindows& windows)
{
    StepFixedGains(windows, {true, 0, kGainStepDb});
}

void DecreaseShotDispGain(DisplayWindows& windows)
{
    StepFixedGains(windows, {true, 0, -kGainStepDb});
}

void ApplyShotDispGainToAll(DisplayWindows& windows)
{
    StepFixedGains(windows, {false, DisplayCmd::ChangeGain::kCopyFirstTrace, kGainStepDb});
}

void SetShotDispFixedGain(DisplayWindows& windows)
{
    SetGainStyle(windows, false, false);
}

void SetShotDispAgc(DisplayWindows& windows)
{
    SetGainStyle(windows, true, false);
}

void SetShotDispNormalize(DisplayWindows& windows)
{
    SetGainStyle(windows, false, true);
}

void ResetShotDispToFixedGain(DisplayWindows& windows)
{
    CParams& p = windows.Params().Live();
    p.m_bAgcOn = false;
    p.m_bNormalizeOn = false;
    windows.Post(WindowKind::Shot, DisplayCmd::NewSettings{});
}

namespace {

struct ShotCommand {
    CommandId id;
    void (*run)(DisplayWindows& windows);
};

constexpr std::array kShotCommands{
    ShotCommand{CommandId::PrintShotRecord, PrintShotDisp},
    ShotCommand{CommandId::IncreaseShotGain, IncreaseShotDispGain},
    ShotCommand{CommandId::DecreaseShotGain, DecreaseShotDispGain},
    ShotCommand{CommandId::ApplyShotGainToAll, ApplyShotDispGainToAll},
    ShotCommand{CommandId::GainStyleAgc, SetShotDispAgc},
    ShotCommand{CommandId::GainStyleNormalize, SetShotDispNormalize},
    ShotCommand{CommandId::GainStyleFixed, SetShotDispFixedGain},
};

constexpr auto kShotCommandIds = [] {
    std::array<CommandId, kShotCommands.size()> ids{};
    for (std::size_t i = 0; i < kShotCommands.size(); ++i)
        ids[i] = kShotCommands[i].id;
    return ids;
}();

} // namespace

std::span<const CommandId> ShotDisplayCommands()
{
    return kShotCommandIds;
}

bool RunShotDisplayCommand(CommandId id, DisplayWindows& windows)
{
    for (const ShotCommand& command : kShotCommands)
        if (command.id == id) {
            command.run(windows);
            return true;
        }
    return false;
}
