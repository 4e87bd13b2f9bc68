#pragma once

#include "platform/bytes.h"
#include "platform/capture/network_cards.h"

#include <condition_variable>
#include <deque>
#include <mutex>

// A network card whose wire is a function call.
class FakeCard {
public:
    // A frame for the controller. Lost while the card is not open. Any thread.
    void Inject(ByteSpan frame);
    // What the controller has sent so far.
    std::vector<Bytes> Sent() const;
    bool IsOpen() const;

    // Set these before the card is opened.
    std::string name;
    CardState state;
    std::optional<CaptureError> openError;
    std::function<void(ByteSpan frame)> onSend;
    bool keepSent = true;

private:
    friend class FakeCards;
    class Opened;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Bytes> m_incoming;
    std::vector<Bytes> m_sent;
    bool m_open = false;
    bool m_woken = false;
};

class FakeCards : public NetworkCards {
public:
    // The first is "card1", described as "Fake Card 1", with the address 02.00.00.00.00.01 and a link of 10 Mbit/s.
    FakeCard& Add();
    FakeCard& operator[](std::size_t index) { return m_cards.at(index); }

    std::optional<std::vector<std::string>> List(CaptureError& error) override;
    CardState Query(const std::string& name) override { return Find(name).state; }
    std::unique_ptr<Capture> Open(const std::string& name, const CaptureOptions& options, CaptureError& error) override;

private:
    FakeCard& Find(const std::string& name);

    std::deque<FakeCard> m_cards;
};
