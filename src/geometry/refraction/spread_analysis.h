#pragma once

// What the layer assignment needs of a spread: the extents of its picks, its layer codes, and the automatic first
// assignment, which finds where each shot's time-distance curve bends and gives the same code to segments of the
// same velocity on every shot.

#include "geometry/refraction/pick_set.h"

#include <span>

struct ValueRange {
    float low = 0;
    float high = 0;
};

// Widens the range by every pick time, or by every station location.
void WidenByPickTimes(const RefractionSpread& spread, ValueRange& range);
void WidenByLocations(const RefractionSpread& spread, ValueRange& range);
bool HasNoLayerCodes(const RefractionSpread& spread);

// The least-squares slope of y over x through points 0 to last; 0 when the x do not spread.
double LeastSquaresSlope(std::span<const double> y, std::span<const double> x, int last);

// Gives every station of the spread's shots a layer code from 1 to 3.
void AssignLayersAutomatically(RefractionSpread& spread);
