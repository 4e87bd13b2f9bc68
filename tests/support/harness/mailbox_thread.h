#pragma once

// A window's thread in miniature: opens a mailbox on a thread of its own and serves it until it goes.
//
//     class Listener {
//         ...
//         MailboxThread<RecordNotice> m_thread; // last, for the handler uses the members above it
//     };

#include "platform/mailbox.h"

#include <thread>

template <class Message>
class MailboxThread {
public:
    MailboxThread(Mailbox<Message>& mailbox, typename Mailbox<Message>::Handler handler)
        : m_mailbox(mailbox),
          m_thread(StartServingThread([&] { m_mailbox.Open(std::move(handler)); }, [this] { m_mailbox.Close(); }))
    {}
    MailboxThread(const MailboxThread&) = delete;
    MailboxThread& operator=(const MailboxThread&) = delete;
    // Closing first answers a sender that waits, so that the thread can end.
    ~MailboxThread() { m_mailbox.Close(); }

private:
    Mailbox<Message>& m_mailbox;
    std::jthread m_thread;
};
