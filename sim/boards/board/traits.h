#pragma once

#include "sim/boards/options.h"
#include "sim/boards/physics/bounce.h"

#include <array>

namespace sim {

// The jumper that says where a board sits in its unit.
enum Position : int { kMiddleBoard, kLastBoard, kFirstBoard, kOnlyBoard };

// What hangs on one input, as the bounce and the phone test find it, and how the channel's own preamplifier takes it.
struct InputLine {
    LineUnderTest line;
    double noiseMillivolts = 0.01; // RMS of what the line picks up itself
    double gain = 1;               // of the preamplifier, against its nominal gain
};

// What a board is made of and what ails it. A test may change any of it at any time; a reset changes none of it.
struct Traits {
    int channels = kBoardChannels; // as reported; no more than eight are ever recorded
    int position = kOnlyBoard;
    bool repeater = false;
    bool testBoard = false; // carries an oscillator board, which bit 15 of its configuration word tells
    bool smallMemory = false;
    float battery = 12.6f;
    int lowGain = 2, highGain = 3; // in steps of 12 dB
    int programMajor = 2, programMinor = 900;
    int loaderMajor = 3, loaderMinor = 5;
    int hardware = 3;
    int infoVersion = 3; // the form of its information block, 0.0 to 0.3
    int tasks = 0;       // in its task table; 0 for those that its program has
    int stackUsed = 120; // by its first task; each further one has used one word more
    std::array<std::uint32_t, 7> registers{0x00011800, 0x00000010, 0x00000020, 0x0000813F, 0x00000100, 0xA1, 0xA2};

    bool silent = false;                           // hears all and says nothing
    bool reversed = false;                         // its two cables are swapped
    bool busy = false;                             // answers arm and disarm with 0
    bool staysOn = false;                          // goes to its loader when told to power down
    int badChecksums = 0;                          // uploads that will fail
    int withheldShots = 0;                         // times that it will keep its data to itself
    int traceLength = 0;                           // what it cuts or pads its traces to; 0 for their true length
    int statusWord = 0;                            // 99999997 and 99999998 mean "no data", and it then sends none
    float noise = -1;                              // RMS of its channels' noise in counts; below 0, the site's
    std::array<InputLine, kBoardChannels> lines{}; // its geophones and their cables
};

// Where a board is. Lines and boards count from 1.
struct Place {
    int line;
    int board;
    int firstGeophone; // from 0, through the whole system
};

} // namespace sim
