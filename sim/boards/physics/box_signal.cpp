#include "sim/boards/physics/box_signal.h"

#include <cmath>
#include <numbers>

namespace sim {
namespace {

// 100 dB: what a differential input keeps of the same voltage on both wires.
constexpr double kCommonModeGain = 1e-5;

} // namespace

double BoxSignal::Millivolts(double seconds) const
{
    double volts = 0;
    if (kind == Kind::Sine)
        volts = millivolts * std::sin(2 * std::numbers::pi * frequency * seconds);
    else if (kind == Kind::Pulse)
        volts = seconds >= delay && seconds < delay + width ? millivolts : 0;
    return common ? volts * kCommonModeGain : volts;
}

} // namespace sim
