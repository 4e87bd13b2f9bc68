#include "sim/boards/physics/box_signal.h"

#include <cmath>
#include <numbers>

namespace sim {
namespace {

// 100 dB: what a differential input keeps of the same voltage on both wires.
constexpr double kCommonModeGain = 1e-5;
// What one board input presents to a test box: across its pair, and from each wire to the common line.
constexpr double kDifferentialInputOhms = 20000;
constexpr double kCommonInputOhms = 5000;

} // namespace

double BoxSignal::Millivolts(double seconds) const
{
    double volts = 0;
    if (kind == Kind::Sine)
        volts = millivolts * std::sin(2 * std::numbers::pi * frequency * seconds);
    else if (kind == Kind::Pulse)
        volts = seconds >= delay && seconds < delay + width ? millivolts : 0;
    volts *= share;
    return common ? volts * kCommonModeGain : volts;
}

void LoadOutputStages(BoxSignals& feeds, const std::function<bool(int)>& wired)
{
    std::map<int, int> loads; // driven inputs, by box
    for (const auto& [channel, signal] : feeds)
        if (signal.kind != BoxSignal::Kind::Quiet && signal.box > 0 && wired(channel))
            ++loads[signal.box];
    for (auto& [channel, signal] : feeds) {
        const int inputs = loads.contains(signal.box) ? loads[signal.box] : 0;
        if (signal.box == 0 || inputs == 0) {
            signal.share = 1;
            continue;
        }
        const double load = (signal.common ? kCommonInputOhms : kDifferentialInputOhms) / inputs;
        signal.share = load / (load + signal.outputOhms);
    }
}

} // namespace sim
