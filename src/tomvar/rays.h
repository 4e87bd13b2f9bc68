#pragma once

#include "tomvar/survey.h"

// Traces a ray from every receiver back to its source and counts the ray points in each cell. There is one grid of
// counts per source, and each includes the sources before it.
std::vector<std::vector<int>> CountHits(const Survey& survey, std::span<const float> velocity,
                                        std::span<const int> surfaceRows);
