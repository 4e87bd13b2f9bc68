#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

using MacAddress = std::array<std::uint8_t, 6>;

enum class CardMedium : int { Ieee8023 = 0, Ieee8025, Fddi, Wan, LocalTalk, Dix, ArcnetRaw, Other };

// What a card says about itself. An empty value is a query that failed.
struct CardState {
    std::optional<std::string> description;
    std::optional<MacAddress> address;
    std::optional<bool> connected;
    std::optional<int> kbitPerSecond;
    std::optional<CardMedium> medium;
};

struct CaptureOptions {
    int snapshotLength = 1514;
    std::chrono::milliseconds batchTime{1}; // how long frames may be held back when not immediate
    bool immediate = true;
    bool promiscuous = false;
    bool incomingOnly = true;
};

struct CaptureError {
    enum class Kind { Other, NoPermission, NotEthernet, FilterSyntax };

    Kind kind = Kind::Other;
    std::string text;
};

// One opened card. One thread reads; any thread may send, one at a time.
class Capture {
public:
    using FrameHandler = std::function<void(std::span<const std::uint8_t>)>;

    virtual ~Capture() = default;

    // These three return what went wrong, or nothing.
    virtual std::optional<CaptureError> SetFilter(const std::string& expression) = 0;
    virtual std::optional<CaptureError> Send(std::span<const std::uint8_t> frame) = 0;
    // Sleeps until frames arrive or Wake is called. A frame's bytes last for the handler's call.
    virtual std::optional<CaptureError> Read(const FrameHandler& handler) = 0;

    // Ends the current Read, or else the next one.
    virtual void Wake() = 0;
};

// The Ethernet cards of this computer.
class NetworkCards {
public:
    virtual ~NetworkCards() = default;

    virtual std::optional<std::vector<std::string>> List(CaptureError& error) = 0;
    virtual CardState Query(const std::string& name) = 0;
    // Null on failure.
    virtual std::unique_ptr<Capture> Open(const std::string& name, const CaptureOptions& options,
                                          CaptureError& error) = 0;
};

// The real cards, through libpcap. Loopback and pseudo-devices are not cards.
NetworkCards& SystemNetworkCards();
