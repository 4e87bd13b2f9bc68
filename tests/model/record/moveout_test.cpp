#include "support/frame/fake_frame.h"
#include "support/records/test_records.h"

#include <gmock/gmock.h>

using testing::Each;
using testing::ElementsAre;

namespace {

constexpr int kMillisecond = 1'000'000;

std::vector<float> Corrected(CSeisData& record, int trace, const NmoSettings& settings)
{
    std::vector<float> output(record.m_nSamples);
    record.InterpolateVelocityFunction();
    record.ApplyNmoCorrection(record.m_VelocityTrace, trace, output, settings);
    return output;
}

} // namespace

TEST(Moveout, FlattensAHyperbola)
{
    // A reflection at 0.3 s, where the velocity function has risen to 1500 m/s.
    const auto record = MakeTestRecord(24, 1000, kMillisecond, [](int trace, int sample) {
        const double arrival = 1000 * std::hypot(0.3, (10 + 20.0 * trace) / 1500);
        return static_cast<float>(std::exp(-std::pow((sample - arrival) / 3, 2)));
    });
    record->m_fBaseInterval = 20;
    record->m_VelocityFunction = {{{0, 1440}, {0.6f, 1560}}};

    for (int trace = 0; trace < 24; ++trace) {
        const auto before = TraceOf(*record, trace);
        const auto flat = Corrected(*record, trace, {.shotToReceiverOffset = 10});
        EXPECT_NEAR(std::ranges::max_element(flat) - flat.begin(), 300, 1) << "trace " << trace;
        EXPECT_EQ(TraceOf(*record, trace), before);
    }
    EXPECT_EQ(Corrected(*record, 0, {}), TraceOf(*record, 0)) << "no offset, no change";
}

TEST(Moveout, MutesAndTapers)
{
    const auto record = MakeTestRecord(11, 1000, kMillisecond, [](int, int) { return 1.0f; });
    record->m_fBaseInterval = 30;
    record->m_VelocityFunction = {{{0, 1000}}};

    // At 300 m a stretch of 80 % is reached at a recorded time of 0.5 s, which moves to 0.4 s.
    auto trace = Corrected(*record, 10, {.taperMs = 10, .stretchMutePercent = 80});
    EXPECT_THAT(std::vector(trace.begin(), trace.begin() + 387), Each(0.0f));
    EXPECT_NEAR(trace[394], 0.52, 0.01);
    EXPECT_EQ(trace[401], 1);
    EXPECT_NEAR(trace[949], 0.5, 0.01) << "five samples from the end of the input";

    // Half-way between 100 and 400 ms, at 150 m: 0.25 s moves to 0.2 s.
    record->m_TopMuteFunction = {{{0, 100}, {10, 400}}};
    trace = Corrected(*record, 5, {.taperMs = 0});
    EXPECT_EQ(trace[199], 0);
    EXPECT_EQ(trace[201], 1);
}

TEST(Moveout, TheVelocityFunctionEndsAtItsFirstUnusedPoint)
{
    FakeFrame frame;
    const auto record = MakeTestRecord(1, 6, 1000 * kMillisecond);
    record->m_VelocityFunction = {{{0, 100}, {2, 200}, {2, 400}, {4, 600}, {0, 0}, {9, 9000}}};
    ASSERT_TRUE(record->InterpolateVelocityFunction());
    EXPECT_THAT(record->m_VelocityTrace, ElementsAre(100, 150, 200, 500, 600, 600));

    record->m_VelocityFunction[0].Velocity = 0;
    EXPECT_FALSE(record->InterpolateVelocityFunction());
    EXPECT_EQ(record->m_VelocityTrace[1], 150);
    EXPECT_THAT(frame.Boxes(), ElementsAre("Invalid velocity function - select VELOCITY ANALYSIS to edit"));
}
