#include "geometry/positions.h"

#include "model/record/seis_data.h"

#include <algorithm>
#include <climits>
#include <cmath>

bool IsStorablePosition(double position)
{
    return std::abs(position) <= kMaxPosition;
}

int ToHundredths(double position)
{
    return static_cast<int>(std::lround(std::clamp<double>(position * 100, INT_MIN, INT_MAX)));
}

std::string GeometryCaption(const std::string& subject, const CSeisData* fileRecord)
{
    if (!fileRecord)
        return "This is " + subject + " of next file to be written";
    const DataState state = fileRecord->GetDataState();
    const bool saved = state == DataState::SavedAfterDiskRead || state == DataState::SavedAfterTapeRead;
    return "This is " + subject + " of last file read in" + (saved ? " and saved" : "");
}
