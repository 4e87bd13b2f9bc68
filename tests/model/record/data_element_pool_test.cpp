#include "model/record/data_element_pool.h"
#include "support/frame/fake_frame.h"

#include <gmock/gmock.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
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

namespace {

// How many of the pages wholly inside the samples have memory of their own.
int PagesInMemory(std::span<const float> samples)
{
    const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(samples.data());
    const std::uintptr_t first = (start + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t end = (start + samples.size_bytes()) & ~(pageSize - 1);
    std::vector<unsigned char> pages((end - first) / pageSize);
    EXPECT_EQ(mincore(reinterpret_cast<void*>(first), end - first, pages.data()), 0);
    return static_cast<int>(std::ranges::count_if(pages, [](unsigned char page) { return page & 1; }));
}

void Fill(CSeisData& record, float value)
{
    for (int trace = 0; trace < record.AllocatedChannels(); ++trace)
        std::ranges::fill(record.TraceBuffer(trace), value);
}

} // namespace

TEST(DataElementPool, FreeElementsGiveBackWhatALongerRecordTookAndHeldOnesKeepIt)
{
    constexpr int kSamples = 16384, kKept = 1000;
    const auto pageSamples = static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) / sizeof(float);
    DataElementPool pool;
    ASSERT_TRUE(pool.CreateElements(2, kSamples, 3));
    RecordHold held = pool.AllocateDataElement(InUse::kShotWindow);
    Fill(*held, 1);
    for (int round = 0; round < 2; ++round) {
        RecordHold freed = pool.AllocateDataElement(InUse::kTestDriver);
        ASSERT_EQ(freed.Index(), 1);
        Fill(*freed, 2);
        CSeisData& record = *freed;
        freed.Release();
        pool.GiveBackSamplesBeyond(kKept);

        for (int trace = 0; trace < record.AllocatedChannels(); ++trace) {
            const std::span<const float> samples = std::as_const(record).TraceBuffer(trace);
            const std::span<const float> beyond = samples.subspan(kKept);
            EXPECT_EQ(PagesInMemory(beyond), 0) << "round " << round << ", trace " << trace;
            EXPECT_GT(PagesInMemory(std::as_const(*held).TraceBuffer(trace)), 0) << trace;
            EXPECT_TRUE(std::ranges::all_of(samples.first(kKept), [](float sample) { return sample == 2; }));
            // Only whole pages go: the samples up to the next page, and the last page that the trace shares with
            // the next one, stay as they were.
            const std::span<const float> gone = beyond.subspan(pageSamples, beyond.size() - 2 * pageSamples);
            EXPECT_TRUE(std::ranges::all_of(gone, [](float sample) { return sample == 0; })) << trace;
            EXPECT_TRUE(
                std::ranges::all_of(std::as_const(*held).TraceBuffer(trace), [](float sample) { return sample == 1; }));
        }
    }
}
