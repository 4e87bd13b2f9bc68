#pragma once

#include <cstdint>
#include <string>

class Archive;
class CIniStore;

enum class LocationUnit : std::int32_t { Meters = 0, Feet = 1, Stations = 2 };

// "Meters", "Feet" or "Stations".
const char* UnitName(LocationUnit unit);

// The unit of the spread's positions on the screen, and how station numbers become meters or feet in the files.
struct CGeophonesLocation {
    // Both leave the location as it is while the two units are the same.
    float StationToCoordinate(float location) const;
    float CoordinateToStation(float location) const;

    void Serialize(Archive& ar);
    [[nodiscard]] bool SaveToConfig(CIniStore& store, const std::string& section, const std::string& prefix) const;
    [[nodiscard]] bool LoadFromConfig(const CIniStore& store, const std::string& section, const std::string& prefix);

    bool operator==(const CGeophonesLocation&) const = default;

    LocationUnit m_iGeophoneIntervalUnitForDisplay = LocationUnit::Meters;
    LocationUnit m_iGeophoneIntervalUnitForSaving = LocationUnit::Meters; // never Stations
    float m_fGeophoneInterval = 1;                                        // in the display unit
    int m_iReferenceStationNumber = 0;
    float m_fReferenceStationCoordinate = 0; // both in the saving unit
    float m_fDistanceBetweenStation = 1;
};
