#include "support/frame/fake_frame.h"

#include "platform/event.h"

FakeFrame::FakeFrame()
{
    m_thread = StartServingThread([this] {
        FrameMailbox().Open([this](FrameMessage& message) { return Handle(message); });
        m_markers.Open([](std::function<void()>& marker) {
            marker();
            return 0;
        });
    });
}

FakeFrame::~FakeFrame()
{
    FrameMailbox().Close();
}

void FakeFrame::Answer(std::initializer_list<BoxAnswer> answers)
{
    const std::lock_guard lock(m_mutex);
    m_answers.insert(m_answers.end(), answers);
}

void FakeFrame::OnMessage(std::function<int(FrameMessage&)> handler)
{
    const std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

std::vector<FrameMessage> FakeFrame::Messages()
{
    CatchUp();
    const std::lock_guard lock(m_mutex);
    return m_messages;
}

void FakeFrame::Clear()
{
    CatchUp();
    const std::lock_guard lock(m_mutex);
    m_messages.clear();
}

std::vector<CommandId> FakeFrame::Commands()
{
    std::vector<CommandId> ids;
    for (const auto& command : All<FrameMsg::Command>())
        ids.push_back(command.id);
    return ids;
}

int FakeFrame::Handle(FrameMessage& message)
{
    std::unique_lock lock(m_mutex);
    // The copy that is kept must not hold its element for ever.
    if (auto* record = std::get_if<FrameMsg::RecordReady>(&m_messages.emplace_back(message)))
        record->claim.reset();
    if (const auto* box = std::get_if<FrameMsg::ShowBox>(&message))
        return static_cast<int>(NextAnswer(box->style.buttons));

    const auto handler = m_handler;
    lock.unlock();
    return handler ? handler(message) : 0;
}

BoxAnswer FakeFrame::NextAnswer(BoxButtons buttons)
{
    if (buttons != BoxButtons::Ok && !m_answers.empty()) {
        const BoxAnswer answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    switch (buttons) {
    case BoxButtons::AbortRetryIgnore: return BoxAnswer::Abort;
    case BoxButtons::YesNoCancel:
    case BoxButtons::YesNo: return BoxAnswer::Yes;
    case BoxButtons::RetryCancel: return BoxAnswer::Retry;
    default: return BoxAnswer::Ok;
    }
}

void FakeFrame::CatchUp()
{
    Event reached;
    if (m_markers.Post([&] { reached.Set(); }))
        reached.Wait();
}
