#include "processing/spike.h"

#include "core/settings/ini_store.h"
#include "processing/parameters.h"

#include <algorithm>

namespace {

constexpr const char* kSlotCountKey = "m_SpikeParam<Size>";

ParameterList ParametersOf(CSpikeParam& slot)
{
    return {{"m_fThresholdInMV", &slot.m_fThresholdInMV},
            {"m_fHoldoffTimeInMs", &slot.m_fHoldoffTimeInMs},
            {"m_iSpikeChannel", &slot.m_iSpikeChannel},
            {"m_bMaximizeSpikeChannel", &slot.m_bMaximizeSpikeChannel}};
}

ParameterList ParametersOf(CSpike& spike)
{
    return {{"m_bSpikeOn", &spike.m_bSpikeOn},
            {"m_iPilotChannel", &spike.m_iPilotChannel},
            {"m_bMaximizePilotChannel", &spike.m_bMaximizePilotChannel},
            {"m_bAddChannelOnly", &spike.m_bAddChannelOnly}};
}

std::string SlotPrefix(const std::string& prefix, int slot)
{
    return prefix + ".m_SpikeParam<" + std::to_string(slot) + ">";
}

} // namespace

bool CSpikeParam::SaveParams(CIniStore& store, const std::string& section, const std::string& prefix) const
{
    CSpikeParam slot = *this;
    return SaveParameters(ParametersOf(slot), store, section, prefix);
}

bool CSpikeParam::LoadParams(const CIniStore& store, const std::string& section, const std::string& prefix)
{
    return LoadParameters(ParametersOf(*this), store, section, prefix);
}

bool CSpike::CopySpikeChannelsFrom(const CSpike& other)
{
    const auto before = m_SpikeParam;
    for (int slot = 0; slot < kSpikeChannels; ++slot)
        m_SpikeParam[slot].m_iSpikeChannel = other.m_SpikeParam[slot].m_iSpikeChannel;
    return m_SpikeParam != before;
}

int CSpike::FindDuplicateSpikeChannel() const
{
    for (const CSpikeParam& slot : m_SpikeParam) {
        if (slot.IsUsed() && std::ranges::count(m_SpikeParam, slot.m_iSpikeChannel, &CSpikeParam::m_iSpikeChannel) > 1)
            return slot.m_iSpikeChannel;
    }
    return -1;
}

int CSpike::CountSpikeChannels() const
{
    return static_cast<int>(std::ranges::count_if(m_SpikeParam, &CSpikeParam::IsUsed));
}

std::string CSpike::FormatSpikeChannelList() const
{
    std::string list;
    for (const CSpikeParam& slot : m_SpikeParam) {
        if (slot.IsUsed())
            list += (list.empty() ? "" : ", ") + std::to_string(slot.m_iSpikeChannel);
    }
    return list;
}

bool CSpike::SaveParams(CIniStore& store, const std::string& section, const std::string& prefix) const
{
    store.RemoveKeysWithPrefix(section, prefix);
    CSpike spike = *this;
    const bool saved = SaveParameters(ParametersOf(spike), store, section, prefix);
    int slots = kSpikeChannels;
    if (!SaveParameters({{kSlotCountKey, &slots}}, store, section, prefix))
        return false;
    for (int slot = 0; slot < slots; ++slot)
        m_SpikeParam[slot].SaveParams(store, section, SlotPrefix(prefix, slot));
    return saved;
}

bool CSpike::LoadParams(const CIniStore& store, const std::string& section, const std::string& prefix)
{
    const bool loaded = LoadParameters(ParametersOf(*this), store, section, prefix);
    int slots = 0;
    if (!LoadParameters({{kSlotCountKey, &slots}}, store, section, prefix))
        return false;
    for (int slot = 0; slot < std::min(slots, kSpikeChannels); ++slot)
        m_SpikeParam[slot].LoadParams(store, section, SlotPrefix(prefix, slot));
    return loaded;
}
