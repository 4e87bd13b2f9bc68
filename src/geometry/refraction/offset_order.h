#pragma once

#include <optional>
#include <span>
#include <vector>

// The order in which the traces of a shot are walked from the source outwards.
struct OffsetOrder {
    enum class Kind { Ascending = 0, Descending = 1, Split = 2 };

    Kind kind = Kind::Ascending;
    int split = -1; // Split: the first trace of the first sweep
    int far = -1;   // Split: the first trace of the second sweep
    std::vector<int> order;
};

// Over the receivers' locations and the source's. The last receiver is not looked at when the sides are found, as
// it may be the far end of a pseudo-station pair. Nothing when fewer than two receivers are given or none lies off the
// source.
std::optional<OffsetOrder> BuildOffsetOrder(std::span<const float> locations, float source);
