#include "platform/mailbox.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <condition_variable>
#include <latch>
#include <list>
#include <mutex>
#include <utility>

namespace {

struct Inbox;

// Has the event loop of an inbox's thread serve it: one posted event stands for all that is queued.
class EventLoopServer : public QObject {
public:
    // Keeps the inbox, which the thread may give up before its event dispatcher deletes this.
    explicit EventLoopServer(std::shared_ptr<Inbox> inbox);
    ~EventLoopServer() override;

    static QEvent::Type ServeType()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    // With the mailboxes' lock held.
    void PostServe()
    {
        if (!std::exchange(m_posted, true))
            QCoreApplication::postEvent(this, new QEvent(ServeType()));
    }
    void Served() { m_posted = false; }

protected:
    bool event(QEvent* event) override;

private:
    const std::shared_ptr<Inbox> m_inbox;
    bool m_posted = false;
};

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
    // Set while an event loop serves this inbox.
    EventLoopServer* eventLoop = nullptr;

    bool HasMail() const { return !sent.empty() || !posted.empty(); }

    void Announce()
    {
        changed.notify_one();
        if (eventLoop)
            eventLoop->PostServe();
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
    if (!inbox.changed.wait_for(lock, std::move(stop), Clock::Real(timeout), [&] { return inbox.HasMail(); }))
        return false;
    DeliverFirst(inbox.sent.empty() ? inbox.posted : inbox.sent, lock);
    return true;
}

namespace {

EventLoopServer::EventLoopServer(std::shared_ptr<Inbox> inbox)
    : QObject(QAbstractEventDispatcher::instance()), m_inbox(std::move(inbox))
{}

EventLoopServer::~EventLoopServer()
{
    const std::lock_guard lock(g_mutex);
    m_inbox->eventLoop = nullptr;
}

bool EventLoopServer::event(QEvent* event)
{
    if (event->type() != ServeType())
        return QObject::event(event);
    std::unique_lock lock(g_mutex);
    Served();
    if (!m_inbox->HasMail())
        return true;
    std::list<Envelope>& queue = m_inbox->sent.empty() ? m_inbox->posted : m_inbox->sent;
    // A handler may open a modal dialog, whose nested loop must go on serving what comes after.
    if (m_inbox->sent.size() + m_inbox->posted.size() > 1)
        PostServe();
    DeliverFirst(queue, lock);
    return true;
}

} // namespace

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
    inbox.eventLoop = new EventLoopServer(OwnInbox());
    if (inbox.HasMail())
        inbox.eventLoop->PostServe();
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
