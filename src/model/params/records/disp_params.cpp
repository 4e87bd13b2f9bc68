#include "model/params/records/disp_params.h"

#include "core/settings/ini_store.h"
#include "model/params/records/enum_as_int.h"

namespace {

ParameterList ViewSettings(DispParams& set)
{
    return {
        {"nStyle", &set.nStyle},
        {"bClip", &set.bClip},
        {"fStartTime", &set.fStartTime},
        {"fEndTime", &set.fEndTime},
        {"uiMinChannel", &set.uiMinChannel},
        {"uiMaxChannel", &set.uiMaxChannel},
        {"bAgcOn", &set.bAgcOn},
        {"bNormalizeOn", &set.bNormalizeOn},
        {"nAgcWndSz", &set.nAgcWndSz},
        {"nTraceOverlap", &set.nTraceOverlap},
        {"m_bFrequencyFilterOn", &set.m_bFrequencyFilterOn},
        {"iHighCut", &set.iHighCut},
        {"iLowCut", &set.iLowCut},
        {"iNotch", &set.iNotch},
        {"nRolloffNdx", &set.nRolloffNdx},
    };
}

ParameterList PilotAndPickSettings(DispParams& set, EnumAsInt<CorrelationType>& correlationType)
{
    return {
        {"m_bEnablePilotFrqFilter", &set.m_bEnablePilotFrqFilter},
        {"m_iCorrelationType", correlationType.Address()},
        {"bFirstBreakPick", &set.bFirstBreakPick},
        {"nPickChanl", &set.nPickChanl},
        {"fTopLimit", &set.fTopLimit},
        {"fBottomLimit", &set.fBottomLimit},
        {"bTop", &set.bTop},
        {"m_iBlueTraceFreq", &set.m_iBlueTraceFreq},
    };
}

// The keys after the colour, in their order. `values` takes a ParameterList, `object` a member and its name.
template <class Values, class Object>
bool ForEachKey(DispParams& set, Values values, Object object)
{
    EnumAsInt correlationType(set.m_iCorrelationType);
    bool complete = values(ViewSettings(set));
    complete &= object(set.m_Spike, ".m_Spike");
    complete &= object(set.m_Correlation, ".m_Correlation");
    object(set.m_CmdScript, ".m_CmdScript"); // an empty script reports false, and is no fault
    complete &= object(set.m_PilotHighPassFilter, ".m_PilotHighPassFilter");
    complete &= object(set.m_PilotLowPassFilter, ".m_PilotLowPassFilter");
    complete &= object(set.m_PilotStopBandFilter, ".m_PilotStopBandFilter");
    complete &= values(PilotAndPickSettings(set, correlationType));
    complete &= object(set.m_TraceTypeDisp, ".m_TraceTypeDisp");
    complete &= values(ParameterList{{"m_fGridLineInterval", &set.m_fGridLineInterval}});
    return complete;
}

} // namespace

DispParams& DispParams::CopyFrom(const DispParams& other)
{
    *this = other;
    m_TraceTypeDisp.CopyFrom(other.m_TraceTypeDisp);
    return *this;
}

void DispParams::Serialize(Archive& ar)
{
    EnumAsInt correlationType(m_iCorrelationType);
    ar.Version(1);
    SerializeParameters(ViewSettings(*this), ar);
    ar.Fields(m_CmdScript, m_PilotHighPassFilter, m_PilotLowPassFilter, m_PilotStopBandFilter);
    SerializeParameters(PilotAndPickSettings(*this, correlationType), ar);
    ar.Fields(m_TraceTypeDisp, m_fGridLineInterval);
}

bool DispParams::SaveParams(CIniStore& store, const std::string& section, const std::string& prefix) const
{
    DispParams copy = *this;
    store.SetULong(section, prefix + ".m_ShadedColor", m_ShadedColor);
    return ForEachKey(
        copy, [&](const ParameterList& list) { return SaveParameters(list, store, section, prefix); },
        [&](const auto& member, const char* name) { return member.SaveParams(store, section, prefix + name); });
}

bool DispParams::LoadParams(const CIniStore& store, const std::string& section, const std::string& prefix)
{
    const bool hasColour = store.GetULong(section, prefix + ".m_ShadedColor", m_ShadedColor);
    const bool hasRest = ForEachKey(
        *this, [&](const ParameterList& list) { return LoadParameters(list, store, section, prefix); },
        [&](auto& member, const char* name) { return member.LoadParams(store, section, prefix + name); });
    return hasColour && hasRest;
}
