#pragma once

// The oscillator board of an acquisition unit: what it feeds into the board's inputs, as it was set by the blocks that
// the controller sent. A block that arrives during a record acts from the moment it arrives.

#include "platform/bytes.h"
#include "sim/boards/link/wire.h"
#include "sim/boards/options.h"

#include <complex>
#include <functional>
#include <vector>

namespace sim {

// The block as the board reads it; its own reading of the layout, apart from the controller's.
struct OscillatorSetting {
    // A DC level on the inputs it connects, and the bounce drive on the lines it drives out.
    enum Type : std::int32_t { kNone = 0, kFirstPulse = 1, kLastPulse = 10, kDcLevel = 11, kSine = 12, kLastSine = 15 };

    std::uint32_t outputs = 0; // the board drives the line's outputs instead of its own inputs
    std::uint32_t inputs = 0;  // inputs that listen to the oscillator instead of the geophone
    std::uint32_t driven = 0;  // of those, the ones the oscillator drives; the others are terminated
    std::int32_t type = kNone;
    double volts = 0;       // peak
    std::int32_t sweep = 0; // 0 a steady sine; otherwise a stepped sweep of that kind
    double frequency = 0;   // Hz; a sweep's start
    double stopFrequency = 0;
    double stepHz = 0;
    std::int32_t stepMs = 0;
    bool startAtTrigger = false;
    bool startNow = false;

    static std::optional<OscillatorSetting> Read(ByteSpan block);
};

class Oscillator {
public:
    // Nothing changes when the block cannot be read.
    bool Take(ByteSpan block, Time now);
    void Trigger(Time now);

    // Whether the board's input listens to the oscillator rather than to its geophone.
    bool Connects(int channel) const;
    // What the input sees, in millivolts, `seconds` after the trigger.
    double Millivolts(int channel, double seconds) const;
    // The drive in volts that held the line of an input for its bounce until the trigger let it go; none when the
    // setting at the trigger does not drive it. Bit j of the output mask drives the lines of inputs j and j + 4.
    std::optional<double> BounceVolts(int channel) const;

    // A sine that drives lines out reaches the inputs that the block leaves on their lines: through its line where
    // the output mask drives it, and as the drive itself, the board's reference, where it does not. `share` gives
    // the part of the drive's amplitude that the input keeps at a frequency, for a reference or for its line.
    using Share = std::function<std::complex<double>(double hertz, bool reference)>;
    bool DrivesOut(int channel) const;
    double DrivenMillivolts(int channel, double seconds, const Share& share) const;
    // A sine on a line whose input the drive mask names as well drives the pair against the board's common return,
    // the leakage drive, rather than across it.
    bool DrivesAgainstReturn(int channel) const;
    // An input that the block connects while the sine drives its line out taps the drive behind the dividers.
    bool TapsDrive(int channel) const;

private:
    struct Change {
        double seconds; // after the trigger; negative before it
        OscillatorSetting setting;
    };

    const OscillatorSetting& At(double seconds, double* since) const;
    static double SignalTime(const OscillatorSetting& setting, double seconds, double since);

    OscillatorSetting m_before; // at the trigger
    Time m_trigger{};
    bool m_triggered = false;
    std::vector<Change> m_changes; // since the trigger, in their order
};

} // namespace sim
