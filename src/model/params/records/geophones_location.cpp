#include "model/params/records/geophones_location.h"

#include "model/params/records/enum_as_int.h"
#include "processing/parameters.h"

namespace {

template <class Use>
auto WithParameters(CGeophonesLocation& location, Use use)
{
    EnumAsInt displayUnit(location.m_iGeophoneIntervalUnitForDisplay);
    EnumAsInt savingUnit(location.m_iGeophoneIntervalUnitForSaving);
    return use(ParameterList{
        {"m_iGeophoneIntervalUnitForDisplay", displayUnit.Address()},
        {"m_iGeophoneIntervalUnitForSaving", savingUnit.Address()},
        {"m_fGeophoneInterval", &location.m_fGeophoneInterval},
        {"m_iReferenceStationNumber", &location.m_iReferenceStationNumber},
        {"m_fReferenceStationCoordinate", &location.m_fReferenceStationCoordinate},
        {"m_fDistanceBetweenStation", &location.m_fDistanceBetweenStation},
    });
}

} // namespace

const char* UnitName(LocationUnit unit)
{
    return unit == LocationUnit::Meters ? "Meters" : unit == LocationUnit::Feet ? "Feet" : "Stations";
}

float CGeophonesLocation::StationToCoordinate(float location) const
{
    if (m_iGeophoneIntervalUnitForDisplay == m_iGeophoneIntervalUnitForSaving)
        return location;
    return (double{location} - m_iReferenceStationNumber) * m_fDistanceBetweenStation + m_fReferenceStationCoordinate;
}

float CGeophonesLocation::CoordinateToStation(float location) const
{
    if (m_iGeophoneIntervalUnitForDisplay == m_iGeophoneIntervalUnitForSaving || m_fDistanceBetweenStation <= 0)
        return location;
    return (double{location} - m_fReferenceStationCoordinate) / m_fDistanceBetweenStation + m_iReferenceStationNumber;
}

void CGeophonesLocation::Serialize(Archive& ar)
{
    WithParameters(*this, [&](const ParameterList& list) { SerializeParameters(list, ar); });
}

bool CGeophonesLocation::SaveToConfig(CIniStore& store, const std::string& section, const std::string& prefix) const
{
    CGeophonesLocation copy = *this;
    return WithParameters(copy,
                          [&](const ParameterList& list) { return SaveParameters(list, store, section, prefix); });
}

bool CGeophonesLocation::LoadFromConfig(const CIniStore& store, const std::string& section, const std::string& prefix)
{
    return WithParameters(*this,
                          [&](const ParameterList& list) { return LoadParameters(list, store, section, prefix); });
}
