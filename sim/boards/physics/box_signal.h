#pragma once

// What the external test boxes put on the spread's cables while they are in test mode: each channel that a box holds
// hears the box instead of its geophone.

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

    // What the board's input sees, `seconds` after the trigger.
    double Millivolts(double seconds) const;
};

// By spread channel, from 0. A channel that is not listed hears its geophone.
using BoxSignals = std::map<int, BoxSignal>;

} // namespace sim
