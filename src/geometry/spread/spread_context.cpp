#include "geometry/spread/spread_context.h"

#include <algorithm>

void SpreadContext::UpdateAnySelected()
{
    anySelected = std::ranges::any_of(selected, [](bool on) { return on; });
}
