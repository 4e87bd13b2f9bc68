#pragma once

// What arrives at the boards' inputs, in millivolts.

#include "sim/boards/options.h"

#include <array>

namespace sim {

using Trace = std::vector<float>;

// Lines, boards, channels and shots count from 1, the index from 0. Samples 0 to 3 are the line, the board on it, the
// channel on the board and the shot; the others are whole numbers that depend on all five and add up exactly in a
// stack. Noise blocks carry shot 0.
float EncodedSample(int line, int board, int channel, int shot, int index);

// Two flat layers, and reflectors below them. Metres and seconds.
namespace earth {
inline constexpr double kTopVelocity = 500;
inline constexpr double kTopThickness = 5;
inline constexpr double kBedrockVelocity = 1800;
inline constexpr double kGroundRollVelocity = 230;
} // namespace earth

// What every geophone hears of a sweep or of impacts.
struct Echo {
    double lag; // seconds, rounded to a sample
    double strength;
};
inline constexpr std::array<Echo, 3> kEchoes{{{0.020, 0.5}, {0.050, -0.3}, {0.090, 0.2}}};

// When the boards listen.
struct Window {
    double rate = 4000; // samples a second
    int length = 0;
    int pilotLength = 0; // how long a sweep or a series of impacts lasts
    double delay = 0;    // seconds from the trigger to the first sample
    bool correlating = false;
    bool randomSource = false;

    bool operator==(const Window&) const = default;
};

// The ground's motion during one shot.
class Wavefield {
public:
    Wavefield(const Site& site, const Window& window, int shot);

    const Window& Heard() const { return m_window; }
    // What a pilot or whacker channel picks up at the source.
    const Trace& AtSource() const { return m_source; }
    // Geophones count from 0, through the whole system.
    Trace AtGeophone(int geophone) const;

private:
    Site m_site;
    Window m_window;
    Trace m_source;
};

} // namespace sim
