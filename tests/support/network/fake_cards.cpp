#include "support/network/fake_cards.h"

class FakeCard::Opened final : public Capture {
public:
    explicit Opened(FakeCard& card) : m_card(card) { SetOpen(true); }
    ~Opened() override { SetOpen(false); }

    std::optional<CaptureError> SetFilter(const std::string&) override { return std::nullopt; }

    std::optional<CaptureError> Send(ByteSpan frame) override
    {
        if (m_card.keepSent) {
            const std::scoped_lock lock(m_card.m_mutex);
            m_card.m_sent.emplace_back(frame.begin(), frame.end());
        }
        if (m_card.onSend)
            m_card.onSend(frame);
        return std::nullopt;
    }

    std::optional<CaptureError> Read(const FrameHandler& handler) override
    {
        std::unique_lock lock(m_card.m_mutex);
        m_card.m_changed.wait(lock, [&] { return std::exchange(m_card.m_woken, false) || !m_card.m_incoming.empty(); });
        const auto frames = std::exchange(m_card.m_incoming, {});
        lock.unlock();
        for (const Bytes& frame : frames)
            handler(frame);
        return std::nullopt;
    }

    void Wake() override
    {
        const std::scoped_lock lock(m_card.m_mutex);
        m_card.m_woken = true;
        m_card.m_changed.notify_all();
    }

private:
    void SetOpen(bool open)
    {
        const std::scoped_lock lock(m_card.m_mutex);
        m_card.m_open = open;
        m_card.m_incoming.clear();
    }

    FakeCard& m_card;
};

void FakeCard::Inject(ByteSpan frame)
{
    const std::scoped_lock lock(m_mutex);
    if (m_open)
        m_incoming.emplace_back(frame.begin(), frame.end());
    m_changed.notify_all();
}

std::vector<Bytes> FakeCard::Sent() const
{
    const std::scoped_lock lock(m_mutex);
    return m_sent;
}

bool FakeCard::IsOpen() const
{
    const std::scoped_lock lock(m_mutex);
    return m_open;
}

FakeCard& FakeCards::Add()
{
    FakeCard& card = m_cards.emplace_back();
    const auto number = static_cast<std::uint8_t>(m_cards.size());
    card.name = "card" + std::to_string(number);
    card.state = {"Fake Card " + std::to_string(number), MacAddress{2, 0, 0, 0, 0, number}, true, 10000,
                  CardMedium::Ieee8023};
    return card;
}

FakeCard& FakeCards::Find(const std::string& name)
{
    return m_cards.at(std::ranges::find(m_cards, name, &FakeCard::name) - m_cards.begin());
}

std::optional<std::vector<std::string>> FakeCards::List(CaptureError&)
{
    std::vector<std::string> names;
    for (const FakeCard& card : m_cards)
        names.push_back(card.name);
    return names;
}

std::unique_ptr<Capture> FakeCards::Open(const std::string& name, const CaptureOptions&, CaptureError& error)
{
    FakeCard& card = Find(name);
    if (!card.openError)
        return std::make_unique<FakeCard::Opened>(card);
    error = *card.openError;
    return nullptr;
}
