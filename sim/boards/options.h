#pragma once

#include "sim/boards/physics/box_signal.h"
#include "sim/boards/physics/geophone.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

inline constexpr int kBoardChannels = 8;

enum class SignalKind { Earth, Encoded, Sweep, Impacts, Reflection };
std::optional<SignalKind> SignalKindNamed(std::string_view name);

// What the geophones feel.
struct Site {
    SignalKind kind = SignalKind::Earth;
    std::int64_t seed = 1;
    double noise = 3;   // RMS, in counts
    double spacing = 2; // metres between geophones; the first stands at 0
    double source = -2; // where the shot is, in metres
    // Of the single reflector that the reflection signal hears, and nothing else: its time straight down and up, in
    // seconds, and the velocity above it, in m/s.
    double reflectionTime = 0.1;
    double reflectionVelocity = 2000;
    // What the test boxes feed into the cables; none while no box holds any channel.
    std::shared_ptr<const BoxSignals> boxSignals;

    // The site as one board hears it: a board of its own noise level replaces the site's.
    Site WithNoise(double boardNoise) const
    {
        Site site = *this;
        if (boardNoise >= 0)
            site.noise = boardNoise;
        return site;
    }
};

// The share of the frames, in either direction, to which it happens.
struct WireFaults {
    double loss = 0;
    double repetition = 0;
    double reordering = 0;

    bool Any() const { return loss > 0 || repetition > 0 || reordering > 0; }
};

// A line is a row of units. A unit is its number of boards, or a repeater.
inline constexpr int kRepeater = 0;
using LineLayout = std::vector<int>;

enum class BoardMode { Off, Loader, Program };

struct Options {
    std::vector<LineLayout> lines{{3}};
    Site site;
    WireFaults faults;
    // Program spares a test the upload. Of boards that are off, the first of a line wakes when it is called.
    BoardMode startMode = BoardMode::Loader;
    bool smallMemory = false; // 16,384 samples a channel instead of 65,536
    bool testBoards = false;  // every unit carries an oscillator board
    bool instant = false;     // a record and the trigger hold-off take no time
    bool noiseMonitor = true;
    Geophone geophone; // on every input, until the control socket changes one
};

extern const std::string_view kOptionsHelp;

// F,D,R,S,M, as --geophone takes it. Throws std::invalid_argument.
Geophone ParseGeophone(std::string_view text);

// From the words of a command line. Throws std::invalid_argument, with a text for the user.
Options ParseOptions(const std::vector<std::string_view>& words);
// For tests: ParseOptions("--line 4,r --line 1,1,1 --signal encoded --instant").
Options ParseOptions(std::string_view text);

} // namespace sim
