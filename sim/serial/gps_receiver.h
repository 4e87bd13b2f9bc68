#pragma once

#include "sim/serial/serial_peer.h"

#include <random>
#include <vector>

namespace sim {

// A GPS receiver that sends a fix a number of times a second, each stamped with the UTC time at which it leaves. It
// remembers what it sent, so that a test can tell which sentence lay nearest to a moment.
class GpsReceiver : public SerialPeer {
public:
    enum class Kind { Gga, Rmc, Zda, Gll };

    struct Options {
        double rate = 5; // sentences a second
        std::vector<Kind> kinds{Kind::Gga};
        unsigned seed = 1;
        double latitude = 51.5042; // degrees, north positive
        double longitude = -2.2583;
    };

    struct Sent {
        Clock::WallTime time;
        std::string text;
    };

    explicit GpsReceiver(Options options);
    ~GpsReceiver() override;

    void SetSilent(bool silent);
    // Sends a line of that many printable bytes, and its terminator, between two fixes.
    void SendOverlong(std::size_t length);

    std::vector<Sent> History() const;
    // Of the sentences sent so far, the one whose time lies nearest.
    std::optional<Sent> NearestTo(Clock::WallTime time) const;

private:
    // The sentence of that kind for the present fix at that moment.
    std::string Sentence(Kind kind, Clock::WallTime time);
    void Received(std::string_view) override {}
    void Tick() override;
    Clock::duration TickPeriod() const override { return 2ms; }

    const Options m_options;
    std::mt19937 m_random;
    std::normal_distribution<double> m_wander{0, 1e-6};
    double m_latitude;
    double m_longitude;
    std::size_t m_nextKind = 0;
    Clock::WallTime m_next;

    mutable std::mutex m_mutex;
    bool m_silent = false;
    std::vector<Sent> m_history;
};

} // namespace sim
