#include "diagnostics/line_test/line_match.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace {

constexpr int kSamples = 1024;
// 250 us a sample with a delay of -10 ms: 2 ms is sample 48, and the probes at 4 to 20 ms follow every 16 samples.
constexpr LineMatch::Times kTimes{.start = 48, .probes = {56, 72, 88, 104, 120}};

// A line's answer to the phone-test step: a damped swing of the given frequency, with a little seeded noise.
std::vector<float> Answer(double hz, unsigned seed, double amplitude = 300000.0)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 200.0);
    std::vector<float> samples(kSamples);
    for (int s = 0; s < kSamples; ++s) {
        const double t = (s - 40) * 250e-6;
        const double swing = t < 0 ? 0
                                   : amplitude * std::exp(-0.7 * 2 * std::numbers::pi * hz * t) *
                                         std::sin(2 * std::numbers::pi * hz * t * std::sqrt(1 - 0.49));
        samples[s] = static_cast<float>(swing + noise(random));
    }
    return samples;
}

// What an open line shows: the input's own step, deep at once and slow to come back.
std::vector<float> OpenLine()
{
    std::vector<float> samples(kSamples, -200000.0f);
    samples[45] = -500000.0f;
    return samples;
}

struct Record {
    std::vector<std::vector<float>> samples;
    std::vector<LineMatch::Trace> Traces() const
    {
        std::vector<LineMatch::Trace> traces;
        for (std::size_t i = 0; i < samples.size(); ++i)
            traces.push_back({static_cast<int>(i) + 1, samples[i]});
        return traces;
    }
};

Record Spread(int channels, unsigned seed, int odd = -1, int open = -1)
{
    Record record;
    for (int c = 0; c < channels; ++c) {
        if (c == open)
            record.samples.push_back(OpenLine());
        else
            record.samples.push_back(Answer(c == odd ? 30.0 : 14.0, seed * 100 + static_cast<unsigned>(c)));
    }
    return record;
}

} // namespace

// A geophone of another kind strays far more than its neighbours, the open line is named, and no connected channel
// reads as open.
TEST(LineMatch, TheOddGeophoneStandsOutAndTheOpenLineIsNamed)
{
    LineMatch match(24);
    const Record record = Spread(24, 1, /*odd=*/9, /*open=*/17);
    const auto traces = record.Traces();
    match.Process(traces, kTimes);
    ASSERT_EQ(match.Results().size(), 24u);
    EXPECT_FALSE(match.AllOpen());
    const float oddNoise = match.Results()[9].noise;
    for (const auto& r : match.Results()) {
        SCOPED_TRACE(r.channel);
        if (r.channel == 18) {
            EXPECT_FALSE(r.connected);
            continue;
        }
        EXPECT_TRUE(r.connected);
        if (r.channel == 10) {
            EXPECT_GT(r.match, 100.0f);
        } else {
            EXPECT_LT(r.match, 10.0f);
            EXPECT_LT(r.noise, oddNoise);
        }
        EXPECT_EQ(r.devMatch, 0.0f) << "a first record has no deviation";
    }
}

// The deviations come from the last records of the channel: none after the first, that of two values after the
// second. A record on which every line is open leaves the histories alone.
TEST(LineMatch, DeviationsFollowTheHistoryAndAnAllOpenRecordLeavesIt)
{
    LineMatch match(8);
    const Record first = Spread(8, 1, 3);
    const Record second = Spread(8, 2, 3);
    Record open;
    open.samples.assign(8, OpenLine());

    match.Process(first.Traces(), kTimes);
    const float m1 = match.Results()[3].match;
    const float n1 = match.Results()[3].noise;
    match.Process(open.Traces(), kTimes);
    EXPECT_TRUE(match.AllOpen());
    for (const auto& r : match.Results())
        EXPECT_FALSE(r.connected);
    match.Process(second.Traces(), kTimes);
    const auto& r = match.Results()[3];
    EXPECT_NEAR(r.devMatch, std::abs(r.match - m1) / std::numbers::sqrt2, 1e-3 * r.match);
    EXPECT_NEAR(r.devNoise, std::abs(r.noise - n1) / std::numbers::sqrt2, 1e-3 * r.noise + 1e-6);
}

// Edges of the record: a single connected line is still judged, and a trace beyond the system's channels or too
// short for the comparison is not, without reading past anything.
TEST(LineMatch, ASingleLineIsJudgedAndTracesOutsideTheSystemAreNot)
{
    LineMatch match(2);
    const std::vector<float> answer = Answer(14.0, 5);
    const std::vector<float> shortTrace(100, 1.0f);
    const std::vector<float> open = OpenLine();
    const std::vector<LineMatch::Trace> traces{{1, answer}, {2, open}, {3, answer}, {0, answer}, {2, shortTrace}};
    match.Process(traces, kTimes);
    ASSERT_EQ(match.Results().size(), traces.size());
    EXPECT_TRUE(match.Results()[0].connected);
    EXPECT_TRUE(std::isfinite(match.Results()[0].match));
    EXPECT_GT(match.Results()[0].match, 0.0f);
    for (std::size_t i = 1; i < traces.size(); ++i)
        EXPECT_FALSE(match.Results()[i].connected) << i;
}
