#pragma once

// What the external test boxes put on the spread's cables while they are in test mode: each channel that a box holds
// hears the box instead of its geophone.

#include <functional>
#include <map>

namespace sim {

struct BoxSignal {
    enum class Kind { Quiet, Sine, Pulse };

    Kind kind = Kind::Quiet; // quiet: held by the box but not driven
    double millivolts = 0;   // peak
    double frequency = 0;    // Hz, of a sine
    double width = 0;        // seconds, of a pulse
    double delay = 0;        // seconds from the trigger to the pulse
    bool common = false;     // both wires of the pair alike, which the board's differential input all but rejects
    int box = 0;             // whose output stage drives the line, from 1; 0 for an ideal source
    double outputOhms = 0;   // that output stage's own impedance
    double share = 1;        // of the open-circuit signal that is left across the inputs that the stage drives

    // What the board's input sees, `seconds` after the trigger.
    double Millivolts(double seconds) const;
};

// By spread channel, from 0. A channel that is not listed hears its geophone.
using BoxSignals = std::map<int, BoxSignal>;

// Each box's output stage drives all of its lines at once: the inputs of the channels that exist (`wired`) load it in
// parallel, 20 kOhm each across the pair or 5 kOhm each against the common line, and what is left across them is the
// share of each signal.
void LoadOutputStages(BoxSignals& feeds, const std::function<bool(int channel)>& wired);

} // namespace sim
