#include "dialogs/acquisition/spike_fields.h"

#include <fmt/printf.h>

NumberField<int>& SpikeFields::AddChannel(Form& form, int wacker, const std::string& label)
{
    auto& field = form.Number(fmt::format("channel{}", wacker + 1), label, -1);
    m_wackers.at(wacker).channel = &field;
    return field;
}

NumberField<float>& SpikeFields::AddThreshold(Form& form, int wacker)
{
    auto& field = form.Number(fmt::format("threshold{}", wacker + 1), "", 0.0f);
    m_wackers.at(wacker).threshold = &field;
    return field;
}

NumberField<float>& SpikeFields::AddHoldoff(Form& form, int wacker)
{
    auto& field = form.Number(fmt::format("holdoff{}", wacker + 1), "", 0.0f);
    m_wackers.at(wacker).holdoff = &field;
    return field;
}

void SpikeFields::Show(const CSpike& spike)
{
    for (int i = 0; i < CSpike::kSpikeChannels; ++i) {
        const CSpikeParam& param = spike.m_SpikeParam[i];
        const Wacker& wacker = m_wackers[i];
        if (wacker.channel)
            wacker.channel->Set(param.m_iSpikeChannel);
        if (wacker.threshold)
            wacker.threshold->Set(param.m_fThresholdInMV);
        if (wacker.holdoff)
            wacker.holdoff->Set(param.m_fHoldoffTimeInMs);
    }
}

CSpike SpikeFields::Read(CSpike spike) const
{
    for (int i = 0; i < CSpike::kSpikeChannels; ++i) {
        CSpikeParam& param = spike.m_SpikeParam[i];
        const Wacker& wacker = m_wackers[i];
        if (wacker.channel)
            param.m_iSpikeChannel = wacker.channel->Value();
        if (wacker.threshold)
            param.m_fThresholdInMV = wacker.threshold->Value();
        if (wacker.holdoff)
            param.m_fHoldoffTimeInMs = wacker.holdoff->Value();
    }
    return spike;
}

std::string DuplicateWackerFault(const CSpike& spike)
{
    const int channel = spike.FindDuplicateSpikeChannel();
    if (channel < 1)
        return {};
    return fmt::sprintf("Channel number %d has been selected several times. You cannot select duplicate channel",
                        channel);
}
