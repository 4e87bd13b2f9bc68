#pragma once

#include "tomvar/survey.h"

#include <cmath>

// The annealing's own generator, in [0, 1): x becomes the fraction of 997 x. Each run starts it at the same seed.
class AnnealingRandom {
public:
    double Next()
    {
        m_state *= 997;
        return m_state -= std::trunc(m_state);
    }

private:
    double m_state = 0.579832467;
};

struct Model {
    std::vector<float> velocity; // per cell
    std::vector<float> times;    // calculated, per pick
};

// Finds the velocities whose first arrivals fit the picks, by simulated annealing: nine short runs at fixed
// temperatures tell how far to cool, and one long run does it. The same survey always gives the same model.
Model Invert(const Survey& survey);
