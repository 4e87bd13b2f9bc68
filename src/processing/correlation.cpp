#include "processing/correlation.h"

#include "processing/parameters.h"

namespace {

ParameterList ParametersOf(CCorrelation& settings)
{
    return {{"m_bCorrelationOn", &settings.m_bCorrelationOn},
            {"m_iPilotChannel", &settings.m_iPilotChannel},
            {"m_fPilotLenInSec", &settings.m_fPilotLenInSec},
            {"m_iPilotSymetry", &settings.m_iPilotSymetry},
            {"m_fPilotQualityCalibrationFactor", &settings.m_fPilotQualityCalibrationFactor}};
}

} // namespace

bool CCorrelation::SaveParams(CIniStore& store, const std::string& section, const std::string& prefix) const
{
    CCorrelation settings = *this;
    return SaveParameters(ParametersOf(settings), store, section, prefix);
}

bool CCorrelation::LoadParams(const CIniStore& store, const std::string& section, const std::string& prefix)
{
    return LoadParameters(ParametersOf(*this), store, section, prefix);
}
