#pragma once

#include <string>
#include <utility>

class CIniStore;

// Whether and how a record is correlated with its pilot trace.
struct CCorrelation {
    bool m_bCorrelationOn = false;
    int m_iPilotChannel = -1; // 1-based; -1 for none
    float m_fPilotLenInSec = 0;
    int m_iPilotSymetry = 0; // not 0: the correlated pilot is made symmetric. Spelt as its stored key is.
    float m_fPilotQualityCalibrationFactor = 1;

    bool operator==(const CCorrelation&) const = default;
    bool IsEqual(const CCorrelation& other) const { return *this == other; }
    CCorrelation& AssignFrom(const CCorrelation& other) { return *this = other; }

    // Both tell whether anything changed.
    bool CopyFrom(const CCorrelation& other) { return std::exchange(*this, other) != other; }
    bool SetPilotChannel(int channel) { return std::exchange(m_iPilotChannel, channel) != channel; }

    // A missing key leaves its member as it is and makes the load report false.
    bool SaveParams(CIniStore& store, const std::string& section, const std::string& prefix) const;
    bool LoadParams(const CIniStore& store, const std::string& section, const std::string& prefix);
};
