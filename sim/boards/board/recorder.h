#pragma once

#include "sim/boards/board/settings.h"
#include "sim/boards/board/traits.h"
#include "sim/boards/physics/oscillator.h"

namespace sim {

// The descaling factor for a gain in steps of 12 dB.
float MillivoltsPerCount(int gain);

// A board's sample memory, and the road of a shot through it: Begin, Digitise, a pilot when it NeedsPilot, Finish, and
// at last Release.
class Recorder {
public:
    struct Channel {
        Trace samples; // in counts
        int stackCount = 0;
        int gain = 0;
        int muted = 0;
        int clipped = 0;
    };
    using Memory = std::array<Channel, kBoardChannels>;

    Recorder(Place place, const Traits& traits) : m_place(place), m_traits(traits) {}

    // The shot is taken with these settings, whatever the board is told meanwhile.
    void Begin(const Settings& settings, int shot);
    // The inputs that the oscillator board connects hear it instead of their geophones. The lines that it drives for
    // the bounce, and in the phone test every line, answer the drive's release at the trigger.
    void Digitise(const Site& site, const Wavefield& wavefield, const Oscillator* oscillator = nullptr,
                  bool phoneTest = false);
    bool NeedsPilot() const;
    // What this board has of the pilot; nothing when the pilot comes in elsewhere.
    std::vector<Packet> PilotPackets() const;
    void Finish(const Trace& pilot);

    bool IsToBeSent() const;
    std::vector<Packet> ShotPackets() const;
    // The controller is done with the record, and keeps the last shot in the stack or takes it out.
    void Release(bool unstack);
    void Clear();

    Packet NoisePacket(const Settings& settings, const Site& site, int block, double burstMillivolts) const;

    Window Listening() const { return m_settings.Listening(); }
    // Counts the shot that is being taken.
    int StackCount() const { return m_stackCount; }
    bool StackIsComplete() const;
    const Memory& Stack() const { return m_stack; }
    int Gain(const Settings& settings, int channel) const;

private:
    std::vector<int> RecordedChannels() const;
    Channel DigitiseChannel(const Site& site, const Wavefield& wavefield, const Oscillator* oscillator, bool phoneTest,
                            int channel) const;
    Trace Bounce(const Site& site, int channel, double volts) const;
    Trace DrivenLine(const Site& site, const Oscillator& oscillator, int channel) const;
    void AddToStack();

    Place m_place;
    const Traits& m_traits;
    Settings m_settings;
    int m_shot = 0;
    int m_stackCount = 0;
    Memory m_fresh;
    Memory m_stack;
    Memory m_stackBefore;
};

} // namespace sim
