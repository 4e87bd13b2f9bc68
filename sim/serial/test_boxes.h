#pragma once

#include "sim/serial/serial_peer.h"

#include <functional>
#include <string>
#include <vector>

namespace sim {

// A chain of test boxes behind one serial cable. The first box hears the controller; each box in pass-through hands
// the traffic on to the one behind it, so that the controller reaches the first box that does not pass. A box answers
// only at its own rate: at any other the line carries noise that it cannot read, and it stays silent.
//
// Each box keeps its own settings; its status word tells that it is busy (0x40) for a moment after a setting, that it
// has triggered (0x10), and, while its oscillator settles after it was switched on or changed, how far off it still is
// (0x01-0x03, falling to 0).
class TestBoxes : public SerialPeer {
public:
    enum class Fault {
        None,
        Silent,            // no box answers anything
        Inconsistent,      // no two replies but status words are alike
        NeverSettles,      // the oscillators stay off by 3
        Drifts,            // each oscillator moves off by 3 during the record that follows a trigger
        RefusesTestSource, // rejects "TSRC", until its next setting
    };

    struct Options {
        int boxes = 1;
        int baudRate = 2400;
        bool rackMount = true; // 11 groups of 12 channels, else 5
        std::string version = "1.40";
        double outputOhms = 50; // of each box's output stage, as OUTZ? tells
        Clock::duration settling = 300ms;
        Clock::duration busy = 40ms;
        Clock::duration driftFor = 1500ms;
    };

    struct Box {
        int id = 0xFF;
        bool pass = false;
        int prod = 1;
        unsigned drive = 0; // CDRV: bit 2g the odd lines of group g, 2g+1 its even ones
        int mode = 0;       // DMOD: 0 differential, 1 common
        int oscillator = 0; // OSCE
        int function = 0;   // FUNC: 0 sine, 1 pulse
        std::string frequency = "10.0";
        std::string amplitude = "0.0";
        std::string width = "0.0";
        std::string delay = "0.0";
        int external = 0, driveSource = 1, source = 0, testSource = 0, polarity = 0, externalDrive = 0;
        Clock::time_point busyUntil{};
        Clock::time_point settledAt{};
        Clock::time_point triggeredUntil{};
        Clock::time_point driftUntil{};
        bool rejected = false; // its last setting
    };

    explicit TestBoxes(Options options);
    ~TestBoxes() override;

    void SetFault(Fault fault);
    // What box n (from 0) holds now.
    Box State(int box) const;
    // Called on the peer's thread as the first box takes "*TRG".
    void OnTrigger(std::function<void()> trigger);
    // Called on the peer's thread, with the commands of the boards' control language that tell what the chain now
    // feeds into the spread, whenever that changes.
    void OnSpreadChange(std::function<void(std::vector<std::string> commands)> change);

    // The spread's cables run through the boxes: group g of box k holds the spread's channels from
    // (k × groups + g) × 12 + 1 on, its odd lines the odd ones. In test mode a box feeds its signal into the lines that
    // it drives, and nothing into the others, or the first box's signal when it takes its drive from the first box's;
    // in production mode it lets the geophones through. Each box drives its lines from its own output stage of
    // `outputOhms`, which the inputs that it drives load.
    static std::vector<std::string> SpreadCommands(const std::vector<Box>& boxes, int groupsPerBox,
                                                   double outputOhms = 50);

protected:
    void Received(std::string_view bytes) override;

private:
    // Obeys the command, then tells of what that changed in the spread.
    void Command(const std::string& command);
    void Obey(const std::string& command);
    // The box that the controller reaches, or -1 when the last one passes on to nothing.
    int Reached() const;
    unsigned Status(const Box& box, Clock::time_point now) const;
    void Reply(const std::string& text);

    const Options m_options;
    mutable std::mutex m_mutex;
    std::vector<Box> m_boxes;
    Fault m_fault = Fault::None;
    int m_replies = 0;
    std::string m_pending;
    std::function<void()> m_trigger;
    std::function<void(std::vector<std::string>)> m_spreadChange;
    std::vector<std::string> m_spread; // as last told
};

} // namespace sim
