#include "geometry/refraction/offset_order.h"

#include <numeric>

std::optional<OffsetOrder> BuildOffsetOrder(std::span<const float> locations, float source)
{
    const int count = static_cast<int>(locations.size());
    if (count < 2)
        return std::nullopt;
    int firstLeft = -1, lastLeft = -1, firstRight = -1, lastRight = -1, atSource = -1;
    for (int i = 0; i + 1 < count; ++i) {
        const float x = locations[static_cast<std::size_t>(i)];
        if (x < source) {
            if (firstLeft < 0)
                firstLeft = i;
            lastLeft = i;
        } else if (x > source) {
            if (firstRight < 0)
                firstRight = i;
            lastRight = i;
        } else if (atSource < 0) {
            atSource = i;
        }
    }
    if (firstLeft < 0 && firstRight < 0)
        return std::nullopt;

    OffsetOrder result;
    result.order.resize(static_cast<std::size_t>(count));
    const auto at = [&](int i) { return locations[static_cast<std::size_t>(i)]; };
    if (firstLeft < 0 || firstRight < 0) {
        // All on one side: from the trace nearest the source.
        const bool ascending = firstLeft < 0 ? at(lastRight) > at(firstRight) : !(at(lastLeft) > at(firstLeft));
        result.kind = ascending ? OffsetOrder::Kind::Ascending : OffsetOrder::Kind::Descending;
        if (ascending)
            std::iota(result.order.begin(), result.order.end(), 0);
        else
            std::iota(result.order.rbegin(), result.order.rend(), 0);
        return result;
    }
    result.kind = OffsetOrder::Kind::Split;
    result.far = firstRight < firstLeft ? lastRight : lastLeft;
    result.split = atSource >= 0 ? atSource : std::max(firstLeft, firstRight);
    std::size_t next = 0;
    for (int i = result.split; i < count; ++i)
        result.order[next++] = i;
    for (int i = result.split - 1; i >= 0; --i)
        result.order[next++] = i;
    return result;
}
