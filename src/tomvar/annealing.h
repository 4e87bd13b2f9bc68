#pragma once

#include "tomvar/survey.h"

struct Model {
    std::vector<float> velocity; // per cell
    std::vector<float> times;    // calculated, per pick
};

// Finds the velocities whose first arrivals fit the picks, by simulated annealing: nine short runs at fixed
// temperatures tell how far to cool, and one long run does it. The same survey always gives the same model.
Model Invert(const Survey& survey);
