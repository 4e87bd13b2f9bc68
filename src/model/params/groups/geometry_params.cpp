#include "model/params/groups/geometry_params.h"

PerChannel<int> GeometryParams::DefaultPhoneLocations()
{
    PerChannel<int> locations;
    for (int i = 0; i < kMaxChannels; ++i)
        locations[i] = i * 1000;
    return locations;
}

double GeometryParams::GetGappedPhoneLocation(int index) const
{
    const double location = GetPhoneLocation(index);
    if (m_iRollType != kRollTypeWithGaps)
        return location;
    const double gap = m_fShotLocation <= location ? m_fHighGap : -m_fLowGap;
    return location + gap * m_GeophonesLocation.m_fGeophoneInterval;
}
