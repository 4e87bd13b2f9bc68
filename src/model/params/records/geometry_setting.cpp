#include "model/params/records/geometry_setting.h"

#include "core/settings/hidden_modes.h"
#include "model/params/records/enum_as_int.h"
#include "platform/archive.h"
#include "processing/parameters.h"

namespace {

void ConfineToAnimationMode(CGeometrySetting& setting)
{
    if (!TheHiddenModes().animation)
        setting.m_bDrawCanadian = setting.m_bUseAdvancedMenu = false;
}

template <class Use>
bool WithParameters(CGeometrySetting& setting, Use use)
{
    EnumAsInt cableType(setting.m_iCableType);
    const bool complete = use(ParameterList{
        {"m_bDrawZoomListBox", &setting.m_bDrawZoomListBox},
        {"m_bDrawScrollBar", &setting.m_bDrawScrollBar},
        {"m_bDrawLeftLabelMargin", &setting.m_bDrawLeftLabelMargin},
        {"m_bDrawToolTips", &setting.m_bDrawToolTips},
        {"m_bDrawTopRuler", &setting.m_bDrawTopRuler},
        {"m_bDrawShot", &setting.m_bDrawShot},
        {"m_bDrawFlag", &setting.m_bDrawFlag},
        {"m_bDrawGeophones", &setting.m_bDrawGeophones},
        {"m_bDrawChannelLabel", &setting.m_bDrawChannelLabel},
        {"m_bDrawTriggerLine", &setting.m_bDrawTriggerLine},
        {"m_bDrawBrenlos", &setting.m_bDrawBrenlos},
        {"m_bDrawBattery", &setting.m_bDrawBattery},
        {"m_bDrawBatteryValue", &setting.m_bDrawBatteryValue},
        {"m_bDrawNetwork", &setting.m_bDrawNetwork},
        {"m_bDrawPC", &setting.m_bDrawPC},
        {"m_bDrawBottomRuler", &setting.m_bDrawBottomRuler},
        {"m_bDrawCanadian", &setting.m_bDrawCanadian},
        {"m_bUseAdvancedMenu", &setting.m_bUseAdvancedMenu},
        {"m_iCableType", cableType.Address()},
        {"m_iFlagType", &setting.m_iFlagType},
        {"m_iShotType", &setting.m_iShotType},
        {"m_iPCType", &setting.m_iPCType},
        {"m_fPCLocationX", &setting.m_fPCLocationX},
        {"m_bDrawTaperGain", &setting.m_bDrawTaperGain},
        {"m_iTaperGainType", &setting.m_iTaperGainType},
    });
    ConfineToAnimationMode(setting);
    return complete;
}

void SerializeOptions(CGeometrySetting& setting, Archive& ar, bool withTaperGain)
{
    constexpr std::size_t kTaperGainOptions = 2;
    WithParameters(setting, [&](ParameterList list) {
        if (!withTaperGain)
            list.resize(list.size() - kTaperGainOptions);
        SerializeParameters(list, ar);
        return true;
    });
}

} // namespace

CGeometrySetting::CGeometrySetting()
{
    m_bDrawCanadian = m_bUseAdvancedMenu = TheHiddenModes().animation;
}

void CGeometrySetting::SetConsoleDefaults()
{
    m_bDrawChannelLabel = m_bDrawTriggerLine = m_bDrawBrenlos = m_bDrawBattery = m_bDrawBatteryValue = false;
    m_bDrawNetwork = m_bDrawPC = m_bDrawBottomRuler = false;
}

void CGeometrySetting::Serialize(Archive& ar)
{
    ar.Version(1);
    SerializeOptions(*this, ar, true);
}

void CGeometrySetting::SerializeContents(Archive& ar)
{
    SerializeOptions(*this, ar, ar.IsStoring() || ar.GetObjectSchema() >= 823);
}

bool CGeometrySetting::SaveParams(CIniStore& store, const std::string& section, const std::string& prefix) const
{
    CGeometrySetting copy = *this;
    return WithParameters(copy,
                          [&](const ParameterList& list) { return SaveParameters(list, store, section, prefix); });
}

bool CGeometrySetting::LoadParams(const CIniStore& store, const std::string& section, const std::string& prefix)
{
    return WithParameters(*this,
                          [&](const ParameterList& list) { return LoadParameters(list, store, section, prefix); });
}
