#include "diagnostics/instrument_tests/untested_channels.h"

#include "model/config/init_info.h"
#include "model/params/params.h"

#include <algorithm>

bool AnyChannelNotTested(const CParams& params, const CInitInfo& config)
{
    const int channels = std::clamp(config.GetTotalChannels(), 0, static_cast<int>(params.m_iChanlMode.size()));
    return std::any_of(params.m_iChanlMode.begin(), params.m_iChanlMode.begin() + channels, [](ChannelMode mode) {
        return mode == ChannelMode::Aux || mode == ChannelMode::Pilot || mode == ChannelMode::Inactive ||
               mode == ChannelMode::Wacker;
    });
}
