#include "numeric/moveout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// The correction a sample at a time, each step as the definition gives it.
std::vector<float> OneAtATime(const std::vector<float>& input, const std::vector<float>& velocities,
                              const MoveoutTrace& t, std::size_t count)
{
    std::vector<float> output(count);
    const auto samples = static_cast<double>(input.size());
    for (std::size_t sample = 0; sample < count; ++sample) {
        const double velocity = sample < velocities.size() ? velocities[sample] : 0;
        const double zeroOffsetTime = static_cast<double>(sample) * t.interval;
        const double pathSquared = velocity * velocity * zeroOffsetTime * zeroOffsetTime + t.offsetSquared;
        if (!(velocity > 0 && pathSquared >= 0))
            continue;
        const double time = std::sqrt(pathSquared) / velocity;
        double stretchLimit = 0;
        if (t.stretchMutePercent > 0) {
            const double stretch = t.stretchMutePercent / 100.0;
            const double squared = velocity * velocity * (1 - stretch * stretch);
            stretchLimit = squared > 0 ? t.signedOffset / std::sqrt(squared) : 1e7;
        }
        const double mute = std::max(t.topMute, stretchLimit);
        const double source = std::trunc((time - t.delay) / t.interval + 0.5);
        if (time <= mute - t.taper || !(source >= 1 && source < samples))
            continue;
        double value = input[static_cast<std::size_t>(source)];
        if (source > samples - t.taperSamples)
            value *= (samples - source) / t.taperSamples;
        if (time < mute)
            value *= (time - mute + t.taper) / t.taper;
        output[sample] = static_cast<float>(value);
    }
    return output;
}

} // namespace

// Whatever the instruction set, every sample is the one that the definition gives, to the last bit: the stacks
// and gathers built from it do not change with the machine.
TEST(Moveout, GivesTheSamplesOfTheDefinitionExactly)
{
    struct Case {
        const char* name;
        double offset;
        int taperMs, stretchMutePercent;
        double topMute, delay;
        std::size_t samples, velocities, outputs;
        float velocity = 0; // of every sample; random when 0
    };
    const Case cases[] = {
        {"far trace, tapers at both ends", 1300, 5, 0, 0, 0, 4000, 4000, 4000},
        {"stretch mute", 300, 10, 80, 0, 0, 1001, 1001, 1001},
        {"top mute above the stretch", 150, 10, 30, 0.25, 0, 999, 999, 999},
        {"no taper", 600, 0, 50, 0.1, 0, 517, 517, 517},
        {"a delay before the first sample", 800, 5, 0, 0, 0.013, 2048, 2048, 2048},
        {"near the source, where the offset counts as negative", -0.1, 5, 0, 0, 0, 300, 300, 300},
        {"a short offset, whose first times fall before the second sample", 0.5, 5, 0, 0, 0, 300, 300, 300},
        {"fewer velocities than samples", 500, 5, 0, 0, 0, 777, 301, 777},
        {"a shorter output", 500, 5, 20, 0, 0, 777, 777, 13},
        // At 2 km/s the zero-offset time 2.030 s lies at 3.8425 s, where the product of the time and the sum of the
        // offset's square rounded apart give 3842.4999... samples; fused into one step they give 3842.5.
        {"a time half-way between two samples", 6525, 5, 0, 0, 0, 4000, 4000, 4000, 2000},
    };
    std::mt19937 random(3);
    std::normal_distribution<float> noise(0, 1e4);
    std::uniform_real_distribution<float> speed(1400, 3500);
    for (const Case& c : cases) {
        std::vector<float> input(c.samples), velocities(c.velocities);
        for (float& value : input)
            value = noise(random);
        for (float& velocity : velocities)
            velocity = c.velocity > 0 ? c.velocity : speed(random);
        // A velocity function's unused and broken points give zero.
        velocities[7] = 0;
        velocities[9] = -1500;
        velocities[11] = std::numeric_limits<float>::quiet_NaN();
        const double sign = c.offset * c.offset >= 0.05 ? 1 : -1;
        const MoveoutTrace t{.offsetSquared = sign * c.offset * c.offset,
                             .signedOffset = sign * c.offset,
                             .interval = 0.001,
                             .delay = c.delay,
                             .taper = c.taperMs / 1000.0,
                             .taperSamples = std::trunc(c.taperMs * 1e6 / 1'000'000),
                             .topMute = c.topMute,
                             .stretchMutePercent = c.stretchMutePercent};
        std::vector<float> output(c.outputs, 123.0f);
        MoveOut(input, velocities, t, output);
        const std::vector<float> expected = OneAtATime(input, velocities, t, c.outputs);
        // A plan worked out once gives the same samples for every input of its length.
        MoveoutPlan plan;
        PlanMoveOut(input.size(), velocities, t, c.outputs, plan);
        std::vector<float> planned(c.outputs, 123.0f);
        ApplyMoveOut(plan, input, planned);
        // Added straight into sums, which run past the plan's end and hold negative zeros, the moved samples give
        // the sums that adding them one by one gives.
        std::vector<float> sums(c.outputs + 5);
        for (std::size_t i = 0; i < sums.size(); ++i)
            sums[i] = i % 3 == 0 ? -0.0f : noise(random);
        std::vector<float> expectedSums = sums;
        for (std::size_t i = 0; i < sums.size(); ++i)
            expectedSums[i] += i < expected.size() ? expected[i] : 0.0f;
        AddMoveOut(plan, input, sums);
        int differing = 0, differingPlanned = 0, differingSums = 0, nonZero = 0;
        for (std::size_t i = 0; i < output.size(); ++i) {
            differing += std::bit_cast<std::uint32_t>(output[i]) != std::bit_cast<std::uint32_t>(expected[i]);
            differingPlanned += std::bit_cast<std::uint32_t>(planned[i]) != std::bit_cast<std::uint32_t>(expected[i]);
            nonZero += expected[i] != 0;
        }
        for (std::size_t i = 0; i < sums.size(); ++i)
            differingSums += std::bit_cast<std::uint32_t>(sums[i]) != std::bit_cast<std::uint32_t>(expectedSums[i]);
        EXPECT_EQ(differing, 0) << c.name;
        EXPECT_EQ(differingPlanned, 0) << c.name << ", planned";
        EXPECT_EQ(differingSums, 0) << c.name << ", added into sums";
        EXPECT_GT(nonZero, static_cast<int>(c.outputs) / 3) << c.name << ": too little of the trace is moved";
    }
}
