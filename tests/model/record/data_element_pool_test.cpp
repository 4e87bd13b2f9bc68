#include "model/record/data_element_pool.h"
#include "support/frame/fake_frame.h"

#include <gmock/gmock.h>

#include <cstdlib>

namespace {

thread_local int allocations = 0;

} // namespace

// The sanitizers bring an allocator of their own.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
void* operator new(std::size_t size)
{
    ++allocations;
    if (void* block = std::malloc(size))
        return block;
    throw std::bad_alloc();
}
#endif

TEST(DataElementPool, HandsOutTheFirstFreeElementAndListsTheHoldersWhenThereIsNone)
{
    FakeFrame frame;
    DataElementPool pool;
    ASSERT_TRUE(pool.CreateElements(2, 100, 4));
    RecordHold first = pool.AllocateDataElement(InUse::kNewShot);
    RecordHold second = pool.AllocateDataElement(InUse::kTapeSaver | InUse::kDiskSaver);
    EXPECT_FALSE(pool.AllocateDataElement(InUse::kNewShot));
    EXPECT_THAT(frame.ErrorLogLines(),
                testing::ElementsAre("- DATA ELEMENT #1, m_inUse 0x100000", "- DATA ELEMENT #2, m_inUse 0x3"));

    first->m_StackCounts[0] = 5;
    second.Release();
    first.Release();
    const RecordHold again = pool.AllocateDataElement(InUse::kNewShot);
    EXPECT_EQ(again.Index(), 0);
    EXPECT_EQ(again->m_StackCounts[0], 0);
    EXPECT_FALSE(pool.Hold(-1, InUse::kShotWindow));
}

TEST(DataElementPool, ABitStaysSetUntilItsLastHoldGoes)
{
    CSeisData record;
    RecordHold drawing(record, InUse::kShotWindow);
    RecordHold queued = drawing.Share(InUse::kShotWindow);
    record.SetInUseFlags(InUse::kPreviousStack);
    drawing = {};
    record.ClearInUseFlags(~0u);
    EXPECT_EQ(record.GetInUseFlags(), InUse::kShotWindow);

    // Not even a reader that keeps the record's lock delays a release.
    const auto lock = record.Lock();
    std::jthread([hold = std::move(queued)]() mutable { hold.Release(); }).join();
    EXPECT_EQ(record.GetInUseFlags(), 0u);
}

TEST(DataElementPool, TakingAndReleasingAllocatesNothing)
{
    DataElementPool pool;
    ASSERT_TRUE(pool.CreateElements(3, 100, 48));
    const int before = allocations;
    for (int shot = 0; shot < 10; ++shot)
        pool.AllocateDataElement(InUse::kNewShot).Share(InUse::kShotWindow).Release();
    EXPECT_EQ(allocations, before);
}

TEST(DataElementPool, NoTwoThreadsGetTheSameElement)
{
    DataElementPool pool;
    ASSERT_TRUE(pool.CreateElements(4, 16, 1));
    std::vector<std::jthread> threads;
    for (int id = 0; id < 4; ++id)
        threads.emplace_back([&pool, id] {
            for (int round = 0; round < 2000; ++round)
                if (const RecordHold hold = pool.AllocateDataElement(1u << id)) {
                    ASSERT_EQ(hold->GetInUseFlags(), 1u << id);
                }
        });
}
