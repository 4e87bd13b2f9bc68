#include "platform/mailbox.h"

#include "platform/descriptor.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>

#include <condition_variable>
#include <latch>
#include <list>
#include <mutex>

namespace {

struct Inbox;

// Lives on the stack of a waiting sender.
struct Reply {
    Inbox& sender;
    bool ready = false;
    std::optional<int> answer;
};

struct Envelope {
    std::shared_ptr<MailboxBase::State> mailbox;
    std::unique_ptr<MailboxBase::Letter> letter;
    Reply* reply = nullptr;
};

// The queues of one thread, shared by all its mailboxes.
struct Inbox {
    std::list<Envelope> sent;
    std::list<Envelope> posted;
    std::condition_variable_any changed;
    // Raised while a message is queued, when an event loop serves this inbox.
    std::optional<WakeUp> eventLoop;

    bool HasMail() const { return !sent.empty() || !posted.empty(); }

    void Announce()
    {
        changed.notify_one();
        if (eventLoop)
            eventLoop->Raise();
    }
};

// Guards every inbox, reply and mailbox state. It is never held while a handler runs or a message is destroyed.
std::mutex g_mutex;

const std::shared_ptr<Inbox>& OwnInbox()
{
    thread_local const auto inbox = std::make_shared<Inbox>();
    return inbox;
}

void Answer(Reply* reply, std::optional<int> answer)
{
    if (!reply)
        return;
    reply->answer = answer;
    reply->ready = true;
    reply->sender.changed.notify_one();
}

} // namespace

struct MailboxBase::State {
    std::shared_ptr<Inbox> owner; // none while closed
    std::shared_ptr<void> handler;
};

namespace {

void DeliverFirst(std::list<Envelope>& queue, std::unique_lock<std::mutex>& lock)
{
    Envelope envelope = std::move(queue.front());
    queue.pop_front();
    std::shared_ptr<void> handler = envelope.mailbox->handler;

    lock.unlock();
    const int answer = envelope.letter->Deliver(handler.get());
    envelope.letter.reset();
    handler.reset();
    lock.lock();

    Answer(envelope.reply, answer);
}

} // namespace

bool ServeOneMessage(Clock::duration timeout, std::stop_token stop)
{
    Inbox& inbox = *OwnInbox();
    std::unique_lock lock(g_mutex);
    if (!inbox.changed.wait_for(lock, std::move(stop), Clock::Real(timeout), [&] { return inbox.HasMail(); })) {
        if (inbox.eventLoop)
            inbox.eventLoop->Clear();
        return false;
    }
    DeliverFirst(inbox.sent.empty() ? inbox.posted : inbox.sent, lock);
    return true;
}

void ServeMessages(std::stop_token stop)
{
    while (!stop.stop_requested())
        ServeOneMessage(kForever, stop);
}

std::jthread StartServingThread(std::function<void()> open, std::function<void()> done)
{
    std::latch opened(1);
    std::jthread thread([&opened, open = std::move(open), done = std::move(done)](std::stop_token stop) {
        open();
        opened.count_down();
        ServeMessages(stop);
        if (done)
            done();
    });
    opened.wait();
    return thread;
}

void ServeMessagesInEventLoop()
{
    Inbox& inbox = *OwnInbox();
    const std::lock_guard lock(g_mutex);
    if (inbox.eventLoop)
        return;
    inbox.eventLoop.emplace().Raise();

    // A handler may open a modal dialog, whose nested loop must go on serving. Qt does not activate a notifier again
    // from inside its own slot, so the messages are handled from a queued call instead.
    auto* notifier =
        new QSocketNotifier(inbox.eventLoop->Get(), QSocketNotifier::Read, QAbstractEventDispatcher::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        notifier->setEnabled(false);
        const auto serve = [notifier] {
            notifier->setEnabled(true);
            ServeOneMessage();
        };
        QMetaObject::invokeMethod(notifier, serve, Qt::QueuedConnection);
    });
}

MailboxBase::MailboxBase() : m_state(std::make_shared<State>()) {}

MailboxBase::~MailboxBase()
{
    Close();
}

bool MailboxBase::IsOpen() const
{
    const std::lock_guard lock(g_mutex);
    return m_state->owner != nullptr;
}

void MailboxBase::OpenWith(std::shared_ptr<void> handler)
{
    Close();
    const std::lock_guard lock(g_mutex);
    *m_state = {OwnInbox(), std::move(handler)};
}

void MailboxBase::Close()
{
    State closed;
    std::list<Envelope> dropped;
    {
        const std::lock_guard lock(g_mutex);
        std::swap(closed, *m_state);
        if (!closed.owner)
            return;
        for (std::list<Envelope>* queue : {&closed.owner->sent, &closed.owner->posted})
            for (auto next = queue->begin(); next != queue->end();)
                if (const auto envelope = next++; envelope->mailbox == m_state)
                    dropped.splice(dropped.end(), *queue, envelope);
    }
    for (Envelope& envelope : dropped) {
        envelope.letter.reset();
        const std::lock_guard lock(g_mutex);
        Answer(envelope.reply, std::nullopt);
    }
}

bool MailboxBase::PostLetter(std::unique_ptr<Letter> letter)
{
    const std::lock_guard lock(g_mutex);
    if (!m_state->owner)
        return false;
    m_state->owner->posted.push_back({m_state, std::move(letter)});
    m_state->owner->Announce();
    return true;
}

std::optional<int> MailboxBase::SendLetter(std::unique_ptr<Letter> letter)
{
    Inbox& own = *OwnInbox();
    Reply reply{own};
    std::unique_lock lock(g_mutex);
    if (!m_state->owner)
        return std::nullopt;

    if (m_state->owner.get() == &own) {
        own.sent.push_front({m_state, std::move(letter), &reply});
    } else {
        m_state->owner->sent.push_back({m_state, std::move(letter), &reply});
        m_state->owner->Announce();
    }
    while (!reply.ready) {
        if (own.sent.empty())
            own.changed.wait(lock);
        else
            DeliverFirst(own.sent, lock);
    }
    return reply.answer;
}
