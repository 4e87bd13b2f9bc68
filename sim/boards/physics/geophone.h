#pragma once

namespace sim {

// A moving-coil geophone as the bounce test sees it.
struct Geophone {
    double frequency = 10;     // natural, Hz
    double damping = 0.6;      // of the open coil, a share of critical
    double resistance = 375;   // of the coil, ohms
    double sensitivity = 0.28; // open-coil, V/(cm/s)
    double mass = 11;          // of the moving coil, grams
};

} // namespace sim
