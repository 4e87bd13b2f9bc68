#include "model/params/records/marine_geometry.h"

#include <algorithm>

bool MarineGeometry::ComputeChannelLayout(int channels)
{
    hydrophonesAvailable = hydrophonesInUse = std::min(channels, hydrophones);
    auxAvailable = std::min(auxChannels, std::max(channels - hydrophones, 0));
    firstAuxRequested = hydrophones + 1;
    lastAuxRequested = hydrophones + auxChannels;
    firstAuxAvailable = auxAvailable > 0 ? hydrophonesAvailable + 1 : 0;
    lastAuxAvailable = auxAvailable > 0 ? hydrophonesAvailable + auxAvailable : -1;
    return hydrophonesAvailable == previousHydrophones && firstAuxAvailable == previousFirstAux &&
           lastAuxAvailable == previousLastAux;
}
