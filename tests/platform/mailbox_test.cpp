#include "platform/mailbox.h"

#include "platform/event.h"
#include "support/harness/tools.h"

#include <QEventLoop>

#include <gmock/gmock.h>

#include <latch>
#include <numeric>
#include <thread>

TEST(Mailbox, KeepsEachSendersOrderWhileTheOwnerIsBusy)
{
    constexpr int kThreads = 8, kEach = 5000;
    Mailbox<std::pair<int, int>> mailbox;
    std::vector<std::vector<int>> received(kThreads);
    mailbox.Open([&](auto& message) { return received[message.first].push_back(message.second), 0; });
    {
        std::vector<std::jthread> senders;
        for (int thread = 0; thread < kThreads; ++thread)
            senders.emplace_back([&, thread] {
                for (int i = 0; i < kEach; ++i)
                    mailbox.Post({thread, i});
            });
    }
    while (ServeOneMessage()) {
    }

    std::vector<int> expected(kEach);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_THAT(received, testing::Each(expected));
}

TEST(Mailbox, TwoThreadsMaySendToEachOtherAndToThemselves)
{
    Mailbox<int> mailboxes[2];
    std::latch open(2);
    std::atomic<int> finished = 0;
    const auto run = [&](std::stop_token stop, int own) {
        mailboxes[own].Open([](int& number) { return number + 1; });
        open.arrive_and_wait();
        for (int i = 0; i < 1000; ++i)
            EXPECT_EQ(mailboxes[i % 10 ? 1 - own : own].Send(i), i + 1);
        ++finished;
        ServeMessages(stop);
    };
    const std::jthread first(run, 0), second(run, 1);
    EXPECT_TRUE(Eventually([&] { return finished == 2; }));
}

TEST(Mailbox, AServingThreadIsOpenWhenStartedAndClosesOnItsOwnThreadWhenStopped)
{
    Mailbox<int> mailbox;
    std::atomic<int> sum = 0;
    std::thread::id served, closed;
    std::jthread thread = StartServingThread(
        [&] { mailbox.Open([&](int& n) { return served = std::this_thread::get_id(), sum += n, n; }); },
        [&] {
            closed = std::this_thread::get_id();
            mailbox.Close();
        });
    EXPECT_TRUE(mailbox.IsOpen());
    EXPECT_TRUE(mailbox.Post(2));
    EXPECT_EQ(mailbox.Send(3), 3);
    // A send may overtake a post; the post is served all the same.
    EXPECT_TRUE(Eventually([&] { return sum == 5; }));
    thread.request_stop();
    thread.join();
    EXPECT_NE(served, std::this_thread::get_id());
    EXPECT_EQ(closed, served);
    EXPECT_FALSE(mailbox.IsOpen());
}

TEST(Mailbox, ClosingReleasesWhatWasQueuedAndAnswersSenders)
{
    Mailbox<std::shared_ptr<int>> mailbox;
    mailbox.Open([](auto&) { return 1; });
    const auto payload = std::make_shared<int>();
    mailbox.Post(payload);
    std::jthread sender([&] { EXPECT_EQ(mailbox.Send(payload), std::nullopt); });
    ASSERT_TRUE(Eventually([&] { return payload.use_count() == 3; }));

    mailbox.Close();
    sender.join();
    EXPECT_FALSE(mailbox.Post(payload));
    EXPECT_EQ(payload.use_count(), 1);
}

TEST(Mailbox, TheEventLoopGoesOnServingInsideAHandler)
{
    // On a thread of its own, so that the other tests' messages stay out of the event loop.
    std::jthread([] {
        QEventLoop outer, dialog;
        Mailbox<int> mailbox;
        mailbox.Open([&](int& step) {
            if (step == 1) {
                dialog.exec();
                outer.quit();
            } else {
                dialog.quit();
            }
            return 0;
        });
        ServeMessagesInEventLoop();
        mailbox.Post(1);
        mailbox.Post(2);
        outer.exec();
    });
}

TEST(Event, WaitForAnyTellsWhichAndHonoursTheMode)
{
    Event automatic, manual(Event::Mode::Manual);
    EXPECT_EQ(WaitForAny({&automatic, &manual}, 1ms), std::nullopt);

    std::jthread([&] { manual.Set(); });
    automatic.Set();
    EXPECT_EQ(WaitForAny({&automatic, &manual}), 0u);
    EXPECT_EQ(WaitForAny({&automatic, &manual}), 1u);
    EXPECT_TRUE(manual.IsSet());
}

TEST(Event, WaitsEndOnRequestAndFollowTheClock)
{
    std::jthread([](std::stop_token stop) { EXPECT_FALSE(Clock::Sleep(kForever, stop)); });

    Clock::SetSpeed(1e6);
    const auto start = Clock::Now();
    EXPECT_FALSE(Event().Wait(1h));
    EXPECT_GE(Clock::Now() - start, 1h);
}
