#pragma once

// Typed messages between threads. A message owns its payload, so whatever it holds (a text, a claim on a record) is
// released when it has been handled or its mailbox closes.
//
//     using WindowMessage = std::variant<ShowRecord, Redraw>;
//     Mailbox<WindowMessage> mailbox;
//
//     // The owning thread:
//     mailbox.Open([&](WindowMessage& message) { ...; return 0; });
//     ServeMessages(stop);          // or, on the GUI thread, ServeMessagesInEventLoop() once
//
//     // Or a thread of its own: StartServingThread([&] { mailbox.Open(...); });
//
//     // Any thread:
//     mailbox.Post(Redraw{});

#include "platform/clock.h"

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>

// Handles the messages of all mailboxes that the calling thread opened, until it is asked to stop.
void ServeMessages(std::stop_token stop);
// Handles one message, waiting for it if need be. False when none came.
bool ServeOneMessage(Clock::duration timeout = 0ms, std::stop_token stop = {});
// Has Qt's event loop handle the calling thread's messages from now on, also while a modal dialog is open.
void ServeMessagesInEventLoop();
// Starts a thread that opens its mailboxes with `open` and serves them until it is asked to stop; then `done` runs on
// it. Returns once they are open, so that nothing posted afterwards is turned away.
std::jthread StartServingThread(std::function<void()> open, std::function<void()> done = {});

// What Mailbox does that does not depend on the type of its messages.
class MailboxBase {
public:
    MailboxBase(const MailboxBase&) = delete;
    MailboxBase& operator=(const MailboxBase&) = delete;

    bool IsOpen() const;
    // From any thread. Releases what is queued and answers waiting senders; a message being handled runs to its end.
    void Close();

    struct Letter {
        virtual ~Letter() = default;
        virtual int Deliver(void* handler) = 0;
    };
    struct State;

protected:
    MailboxBase();
    ~MailboxBase();

    void OpenWith(std::shared_ptr<void> handler);
    bool PostLetter(std::unique_ptr<Letter> letter);
    std::optional<int> SendLetter(std::unique_ptr<Letter> letter);

private:
    const std::shared_ptr<State> m_state;
};

template <class Message>
class Mailbox : public MailboxBase {
public:
    // What it returns is the answer to a Send.
    using Handler = std::function<int(Message&)>;

    // The calling thread becomes the owner, on which the handler runs. A mailbox starts closed and may be reopened.
    void Open(Handler handler) { OpenWith(std::make_shared<Handler>(std::move(handler))); }

    // Queues the message; those of one sender keep their order. False when the mailbox is closed.
    bool Post(Message message) { return PostLetter(std::make_unique<Typed>(std::move(message))); }

    // Waits for the handler's answer; nothing when the mailbox is closed first. The message passes those that were
    // posted. On the owning thread this is a plain call. While it waits, the sender handles what is sent (not posted)
    // to its own mailboxes, so two threads may send to each other.
    std::optional<int> Send(Message message) { return SendLetter(std::make_unique<Typed>(std::move(message))); }

private:
    struct Typed : Letter {
        explicit Typed(Message&& content) : message(std::move(content)) {}
        int Deliver(void* handler) override { return (*static_cast<Handler*>(handler))(message); }
        Message message;
    };
};

// Makes a visitor for std::visit from one lambda per kind of message.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;
