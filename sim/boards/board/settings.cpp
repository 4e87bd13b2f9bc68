#include "sim/boards/board/settings.h"

namespace sim {
namespace {

constexpr int kLongestTrace = 65536;

void ReadChannelModes(ByteReader& in, Settings& settings)
{
    const std::uint32_t modes = in.U32();
    settings.usedAsRepeater = modes == 0xFFFFFFFF;
    settings.pilot = modes;
    settings.aux = modes >> 8;
    settings.whacker = modes >> 16;
    in.ReadArray(settings.systemChannel);
    settings.active = in.U32();
}

void ReadMuting(ByteReader& in, Settings& settings)
{
    settings.muting = in.U32() != 0;
    if (!settings.muting)
        return;
    settings.muteWindow = in.I32();
    settings.muteTaper = in.I32();
    in.ReadArray(settings.muteMillivolts);
}

} // namespace

Settings::Settings()
{
    parameters[kAcqLength] = parameters[kRecordLength] = 512;
    parameters[kSampleRate] = std::bit_cast<std::int32_t>(4000.0f);
    parameters[kPolarityPositive] = 1;
}

bool Settings::Apply(const Command& command)
{
    Settings changed = *this;
    ByteReader in(command.data);
    switch (command.code) {
    case Code::SetAcqParams:
        in.ReadArray(changed.parameters);
        changed.noiseMonitor = true;
        break;
    case Code::NoiseRate:
        changed.noiseInterval = std::max(in.I32(), 1);
        changed.noiseMonitor = true;
        break;
    case Code::AutoSave:
        changed.saveMode = in.Read<SaveMode>();
        changed.stackLimit = in.I32();
        break;
    case Code::SetActive: ReadChannelModes(in, changed); break;
    case Code::NoiseSuppression: ReadMuting(in, changed); break;
    case Code::SetFreeze: changed.frozen = in.U32(); break;
    case Code::SetGains: changed.highGain = in.U32(); break;
    case Code::KillChannels: changed.killed = in.U32(); break;
    case Code::TriggerSensitivity: changed.parameters[kTriggerSensitivity] = in.I32(); break;
    case Code::TriggerHoldoff: changed.parameters[kTriggerHoldoff] = in.I32(); break;
    case Code::AutoArm: changed.autoArm = in.U32() != 0; break;
    case Code::SetMasterTrigger: changed.master = in.U32() == 2; break;
    case Code::EnableTriggerIn: changed.triggerInput = true; break;
    case Code::DisableTriggerIn: changed.triggerInput = false; break;
    default: return false;
    }
    if (in.Ok())
        *this = changed;
    return in.Ok();
}

Window Settings::Listening() const
{
    const auto rate = std::bit_cast<float>(parameters[kSampleRate]);
    const int length = std::clamp(parameters[kAcqLength], 1, kLongestTrace);
    return {.rate = rate >= 1 && rate <= 1e6 ? rate : 1,
            .length = length,
            .pilotLength = std::clamp(parameters[kPilotLength], 0, length),
            .delay = parameters[kDelay] / 1000.0,
            .correlating = Stacking() == StackMode::CorrelateThenStack || Stacking() == StackMode::StackThenCorrelate,
            .randomSource = parameters[kWhackerCount] > 0};
}

int Settings::RecordLength() const
{
    return std::clamp(parameters[kRecordLength], 1, kLongestTrace);
}

FilterCoefficients Settings::Filter(ParameterWord first) const
{
    FilterCoefficients coefficients;
    for (std::size_t i = 0; i < coefficients.size(); ++i)
        coefficients[i] = std::bit_cast<float>(parameters[first + i]);
    return coefficients;
}

} // namespace sim
