#include "app/single_instance.h"

#include "platform/clock.h"

#include <gtest/gtest.h>

// A second start at the same moment as the first is told that another controller is starting, at once; only a
// controller that holds its lock without answering and without starting is taken for one that is closing down.
TEST(SingleInstance, ASecondStartTellsAStartingControllerFromOneThatIsClosing)
{
    std::optional<FileLock> first, firstStarting;
    ASSERT_EQ(TakeControllerLock(first, firstStarting, std::chrono::milliseconds(100)), InstanceOutcome::Run);
    ASSERT_TRUE(firstStarting);

    std::optional<FileLock> second, secondStarting;
    const auto before = Clock::Now();
    EXPECT_EQ(TakeControllerLock(second, secondStarting, std::chrono::seconds(20)), InstanceOutcome::AnotherStarting);
    EXPECT_LT(Clock::Now() - before, std::chrono::seconds(5));

    // Past its start, with no window that answers: it is closing down, and a start waits for it.
    firstStarting.reset();
    EXPECT_EQ(TakeControllerLock(second, secondStarting, std::chrono::milliseconds(100)),
              InstanceOutcome::PredecessorStuck);
    EXPECT_FALSE(secondStarting);
    first.reset();
    EXPECT_EQ(TakeControllerLock(second, secondStarting, std::chrono::milliseconds(100)), InstanceOutcome::Run);
}
