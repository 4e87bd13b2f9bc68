#include "diagnostics/geophone/bounce_fit.h"
#include "diagnostics/geophone/phone_outliers.h"
#include "sim/boards/physics/bounce.h"

#include <gmock/gmock.h>

namespace {

using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;

ChannelFit Phone(double frequency, double resistance = 1000)
{
    return {
        .outcome = BounceOutcome::Geophone, .totalRes = resistance, .fit = 99, .frequency = frequency, .damping = 0.7};
}

// A 10 Hz geophone among 14 Hz ones, behind an unfitted channel and an open line.
std::vector<ChannelFit> Spread()
{
    std::vector<ChannelFit> fits;
    for (const double f : {14.0, 14.1, 13.9})
        fits.push_back(Phone(f));
    fits.push_back({.outcome = BounceOutcome::NotEstimated});
    fits.push_back({.outcome = BounceOutcome::Open, .totalRes = 1e6});
    fits.push_back({.outcome = BounceOutcome::NotSelected});
    for (const double f : {14.05, 10.0, 13.95, 14.0})
        fits.push_back(Phone(f));
    return fits;
}

TEST(PhoneOutliers, EachMarksItsOwnTrace)
{
    const auto fits = Spread();
    const ChannelOutliers frequency = FindChannelOutliers(fits, PhoneMeasure::Frequency, 3);
    EXPECT_THAT(frequency.traces, ElementsAre(7));
    EXPECT_TRUE(frequency.Marks(7));
    EXPECT_FALSE(frequency.Marks(6));
    EXPECT_EQ(frequency.valueRows, 7);
    EXPECT_EQ(frequency.nonInterpretable, 1) << "an untested channel is not a failed one";
    EXPECT_FLOAT_EQ(frequency.median, 14);
    EXPECT_EQ(fits[frequency.medianTrace].frequency, 14);

    EXPECT_TRUE(FindChannelOutliers(fits, PhoneMeasure::Damping, 3).traces.empty());
}

TEST(PhoneOutliers, LineResistanceFollowsTheSpread)
{
    // The cable adds resistance with distance; one line has a resistor 20 % off, and one is open.
    std::vector<ChannelFit> fits;
    for (int i = 0; i < 12; ++i) {
        fits.push_back(Phone(14, 1000 + 10 * i + (i % 3)));
        fits.back().position = 5.0f * i;
    }
    fits[4].totalRes *= 1.2;
    fits[9] = {.outcome = BounceOutcome::Open, .position = 45, .totalRes = 1e7};
    const ChannelOutliers resistance = FindChannelOutliers(fits, PhoneMeasure::Resistance, 3);
    EXPECT_THAT(resistance.traces, ElementsAre(4, 9));
    ASSERT_TRUE(resistance.line);
    EXPECT_NEAR(resistance.line->slope, 2, 0.1) << "ohms a metre";

    EXPECT_EQ(FindChannelOutliers(std::vector<ChannelFit>(3), PhoneMeasure::Resistance, 3).valueRows, 0);
}

// A spread of 24 geophones of one make, each line with its own noise, fitted as the line test fits them: their values
// lie some millionths apart, which marks none. A geophone 10 % off in frequency is marked, and no other with it.
TEST(PhoneOutliers, IdenticalGeophonesAreNoneAndOneTenPercentOffIsOne)
{
    const sim::Geophone phone{.frequency = 14, .damping = 0.25, .resistance = 320, .sensitivity = 0.509, .mass = 6};
    const auto settings = BounceSettings{
        .line = *ParseBounceFitLine("ANALYSIS BOUNCEFIT 14 OUTLIERS 10 3 2.5 288 352 12.6 15.4 0 0 0 0 0 0 6 0\n"),
        .sampleIntervalUs = 250,
        .driveMillivolts = 1000};
    for (const bool oneOff : {false, true}) {
        SCOPED_TRACE(oneOff);
        std::vector<sim::Trace> traces;
        for (int i = 0; i < 24; ++i) {
            sim::Geophone planted = phone;
            if (oneOff && i == 9)
                planted.frequency *= 1.1;
            traces.push_back(sim::BounceTrace({.drive = 1}, {.phone = planted}, {.release = 800.3}, 7 + i));
        }
        std::vector<BounceInput> inputs;
        for (int i = 0; i < 24; ++i)
            inputs.push_back({.samples = traces[i], .channel = i + 1, .position = 5.0f * i, .active = true});
        const BounceFitResult result = FitBounceRecord(inputs, 4000, settings);
        ASSERT_EQ(result.channels.size(), 24u);
        for (const PhoneMeasure measure :
             {PhoneMeasure::Reliability, PhoneMeasure::Frequency, PhoneMeasure::Damping, PhoneMeasure::Resistance}) {
            const ChannelOutliers found = FindChannelOutliers(result.channels, measure, 3);
            EXPECT_EQ(found.valueRows, 24);
            if (!oneOff)
                EXPECT_THAT(found.traces, IsEmpty()) << static_cast<int>(measure);
            else if (measure == PhoneMeasure::Frequency)
                EXPECT_THAT(found.traces, ElementsAre(9));
            else
                EXPECT_THAT(found.traces, Each(9)) << "what its frequency changes of the others, if anything";
        }
    }
}

} // namespace
