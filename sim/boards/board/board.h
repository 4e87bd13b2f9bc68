#pragma once

#include "sim/boards/board/loader.h"
#include "sim/boards/board/recorder.h"
#include "sim/boards/physics/oscillator.h"

#include <deque>

namespace sim {

// What the boards of all lines tell each other over the trigger wire. ShotCycle listens to it.
struct TriggerWire {
    bool pulse = false;              // a trigger
    bool ready = true;               // a trigger would be taken now
    bool announcementWanted = false; // trigger-enable is due from every board
    bool outputEnabled = false;      // the controller has heard them all
    bool abort = false;
    std::optional<bool> releaseUnstacking; // the controller is done with the record
};

// A command that was addressed to a board.
struct Heard {
    Code code;
    std::uint32_t sequence;
    std::uint32_t answerPort;
    Bytes data;
    std::optional<Bytes> answer; // none when the board did not accept it
    int repeats = 0;
};

// What a board sees of its cables.
struct Surroundings {
    bool nextLinked = false;
    Address controller{};
    Time now{};
};

// The twenty counters of an Ethernet port, in their order on the wire.
using EthernetCounters = std::array<std::uint32_t, 20>;
enum EthernetCounter : std::size_t { kTxPackets = 0, kTxBytesLow = 2, kRxPackets = 10, kRxBytesLow = 12 };

// The word that the board debugger finds at an address.
std::uint32_t MemoryWord(int line, int board, std::uint32_t address);

// One acquisition or repeater board. Its state is open, for tests to look at and to meddle with.
class Board {
public:
    Board(Place place, const Traits& traits, BoardMode mode, TriggerWire& wire);
    Board(const Board&) = delete;

    // Applies a command once, however often it comes, and gives the answer when one is wanted.
    std::optional<Packet> Receive(const Command& command, const Surroundings& surroundings);
    // The sequence identifiers heard so far may be used again, by a new controller.
    void ForgetSequences() { m_recent = 0; }
    // Everything that it was told is lost.
    void Restart(BoardMode newMode = BoardMode::Loader);
    void CountSent(std::size_t bytes);

    bool Records() const { return mode == BoardMode::Program && traits.channels > 0 && !settings.usedAsRepeater; }
    // How often a command was applied; repeats are not counted.
    int Count(Code code) const;
    // The latest command of this kind in the history, or null.
    const Heard* Last(Code code) const;

    const Place place;
    Traits traits;
    BoardMode mode;
    Tuning tuning;
    std::array<EthernetCounters, 2> ethernet{};
    Loader loader;
    Settings settings;
    Recorder recorder;
    Oscillator oscillator;     // of a board with testBoard; what the controller set it to
    std::deque<Heard> history; // the last few hundred

    bool armed = false;
    Trace pilot; // as the controller last sent it
    bool pilotComplete = false;
    bool phoneTest = false; // the line-test state: every line is stepped at the trigger

    // Its part in the shot cycle.
    bool triggered = false; // for the shot to come
    bool inShot = false;
    bool holding = false; // has a record that the controller may ask for
    bool mustSend = false;

private:
    using Answer = std::optional<Bytes>;

    Heard* FindRecent(const Command& command);
    Answer Apply(const Command& command, const Surroundings& surroundings);
    Answer ApplyInit(const Command& command);
    Answer ApplyLoader(const Command& command);
    Answer ApplyAcqParam(const Command& command, const Surroundings& surroundings);
    Answer ApplyPilot(const Command& command);

    // In board_status.cpp.
    Answer Report(const Command& command, const Surroundings& surroundings) const;
    Bytes FirmwareInfo() const;
    Bytes ExtendedInfo(const Surroundings& surroundings) const;
    Bytes TaskInfo() const;

    TriggerWire& m_wire;
    std::map<Code, int> m_counts;
    std::size_t m_recent = 0; // entries at the end of the history that may still be repeated
    bool m_commanded = false; // the program has had its first acquisition command
};

} // namespace sim
