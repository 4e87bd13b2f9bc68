#include "diagnostics/geophone/bounce_circuit.h"

#include <cmath>
#include <limits>
#include <numbers>

double LineResistance(double stepVolts, double drive, bool differential, const BounceCircuitOhms& circuit)
{
    const double open = circuit.OpenVolts(drive, differential);
    const double step = std::abs(stepVolts);
    if (!(step < open))
        return std::numeric_limits<double>::infinity();
    return step * circuit.SourceOhms() / (open - step);
}

double GeophoneSensitivity(double resistance, double frequency, double damping, double peakVolts, bool differential,
                           double drive, double massGrams, const BounceCircuitOhms& circuit)
{
    if (damping * damping >= 1)
        return 0;
    const double current = circuit.OpenVolts(drive, differential) / (resistance + circuit.SourceOhms());
    const double q = std::sqrt(1 - damping * damping) / damping;
    const double g2 = 2 * std::numbers::pi * frequency * (massGrams / 1000) *
                      std::abs(std::abs(peakVolts) - current * resistance) * std::exp(std::atan(q) / q) / current;
    return g2 > 0 ? 0.01 * std::sqrt(g2) : 0;
}

double ModelPeakValue(const BounceParameters& p)
{
    const auto [a, b, alpha, beta, omega, shift] = p;
    const double at = omega == 0 ? 0 : std::atan2(omega, alpha) / omega;
    return a * std::exp(-alpha * at) * std::sin(omega * at) + b * std::exp(-beta * at);
}
