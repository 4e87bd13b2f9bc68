#include "platform/file.h"
#include "support/harness/tools.h"
#include "tomvar/annealing.h"
#include "tomvar/input.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> g_allocations = 0;

} // namespace

// Every allocation of this test program is counted.
void* operator new(std::size_t size)
{
    ++g_allocations;
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

// Ten runs of at least a thousand iterations each. Allocating once per iteration would add tens of thousands.
TEST(Annealing, AllocatesOnlyWhenARunBegins)
{
    const std::filesystem::path folder = SourceFolder() / "data/tomography";
    const Survey survey = LayOutSurvey(ReadInput(ReadTextFile(folder / "tomvarinput").value(), folder));

    const long before = g_allocations;
    const Model model = Invert(survey);
    const long during = g_allocations - before;

    EXPECT_EQ(model.times.size(), survey.picks.size());
    EXPECT_LT(during, 1000);
}

TEST(Annealing, DrawsTheSameNumbersEveryRun)
{
    AnnealingRandom random;
    EXPECT_NEAR(random.Next(), 0.092969599, 1e-9);
    EXPECT_NEAR(random.Next(), 0.690690203, 1e-9);
    EXPECT_NEAR(random.Next(), 0.618132461, 1e-9);
}
