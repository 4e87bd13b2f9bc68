#include "acquisition_rig.h"
#include "diagnostics/geophone/bounce_fit.h"
#include "platform/bytes.h"
#include "sim/boards/physics/bounce.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

using namespace testing;

namespace {

constexpr int kSamples = 4000; // 1 s at 250 us, from 200 ms before the trigger
constexpr int kChannels = 24;
// The last lines of the spread: one whose signal never reaches its board, a coil of so high a resistance that the
// drive's step takes the converter beyond its range until the coupling capacitor has let go of some of it, and one
// with nothing at its end.
constexpr int kDead = 22;
constexpr int kClipped = 23;
constexpr int kOpen = 24;
constexpr double kClippedOhms = 8000;

// The oscillator boards' bounce, as the controller's block asks for it: every line driven out, no input connected.
Bytes BounceBlock(double volts)
{
    ByteWriter out;
    for (const std::int32_t word : {15, 0, 6006, 0, 11})
        out.I32(word);
    out.F32(static_cast<float>(volts));
    for (int word = 0; word < 7; ++word)
        out.I32(0);
    out.I32(1);
    return out.Release();
}

class BounceRecord : public Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.system.FindBoards());
        CParams& live = rig.params.Live();
        live.m_nClateMode = StackMode::Replace;
        live.m_nRecordLen = live.m_nAcqLen = kSamples;
        live.m_nDelay = -200;
        rig.params.Publish();
        ASSERT_TRUE(rig.Begin());
    }

    // Every line of the spread gets this geophone, but for the bad ones at its end.
    void Plant(const sim::Geophone& phone, const char* lastLine)
    {
        const std::string values = fmt::format("{},{},{},{},{}", phone.frequency, phone.damping, phone.resistance,
                                               phone.sensitivity, phone.mass);
        for (int board = 1; board <= 3; ++board)
            rig.system.boards.Command(fmt::format("channel 1 {} all geophone {}", board, values));
        rig.system.boards.Command(fmt::format("channel 1 3 {} dead", kDead - 16));
        rig.system.boards.Command(fmt::format("channel 1 3 {} resistor {}", kClipped - 16, kClippedOhms));
        rig.system.boards.Command(fmt::format("channel 1 3 {} {}", kOpen - 16, lastLine));
    }

    // The next record at this drive, fitted as the geophone test fits it.
    BounceFitResult Fit(const sim::Geophone& phone, double volts)
    {
        EXPECT_TRUE(rig.acquisition->Commands().SetTestBoardParam(BounceBlock(volts), -1, -1));
        EXPECT_TRUE(rig.Shoot());
        const auto record = rig.shotWindow.WaitFor(++m_count);
        rig.saver.ReleaseAll();
        if (!record || record->channels != kChannels || record->samples != kSamples) {
            ADD_FAILURE() << "no bounce record " << m_count;
            return {};
        }
        m_record = *record;
        std::vector<BounceInput> inputs;
        for (int trace = 0; trace < kChannels; ++trace)
            inputs.push_back({.samples = m_record.traces[trace],
                              .channel = m_record.channelNumbers[trace],
                              .scale = m_record.scales[trace],
                              .active = true});
        const std::string line = fmt::format("ANALYSIS BOUNCEFIT {} OUTLIERS 10 3 2.5 0 0 0 0 0 0 0 0 0 0 {} No\n",
                                             phone.frequency, phone.mass);
        return FitBounceRecord(
            inputs, kSamples,
            {.line = *ParseBounceFitLine(line), .sampleIntervalUs = 250, .driveMillivolts = volts * 1000});
    }

    // The geophones of the spread's first lines are what the simulator planted.
    static void ExpectGeophones(const BounceFitResult& result, const sim::Geophone& phone, int lines)
    {
        const sim::BounceTruth truth = sim::ExpectedBounce({}, {.phone = phone});
        for (int channel = 1; channel <= lines; ++channel) {
            const ChannelFit& fit = result.channels[channel - 1];
            const std::string where = fmt::format("{} Hz, channel {}", phone.frequency, channel);
            ASSERT_EQ(fit.outcome, BounceOutcome::Geophone) << where;
            EXPECT_THAT(fit.totalRes, DoubleNear(truth.resistance, 0.01 * truth.resistance)) << where;
            EXPECT_THAT(fit.frequency, DoubleNear(truth.frequency, 0.01 * truth.frequency)) << where;
            EXPECT_THAT(fit.damping, DoubleNear(truth.damping, 0.01 * truth.damping)) << where;
            EXPECT_THAT(fit.sensitivity, DoubleNear(truth.sensitivity, 0.02 * truth.sensitivity)) << where;
        }
    }

    AcquisitionRig rig{"--line 3 --running --test-boards --noise 0 --instant --no-noise-monitor"};
    SeenRecord m_record;
    int m_count = 0;
};

// Geophones of 4.5, 14 and 40 Hz, recorded through the acquisition with the bounce block at 1 V and fitted: what the
// fit finds is what the simulated lines are. A dead line shows no release, and the line that the step drives beyond
// the converter's range is clipped.
TEST_F(BounceRecord, TheFitFindsTheSimulatedGeophonesAndNamesTheBadLines)
{
    const sim::Geophone phones[] = {
        {.frequency = 4.5, .damping = 0.56, .resistance = 375, .sensitivity = 0.28, .mass = 11},
        {.frequency = 14, .damping = 0.6, .resistance = 1000, .sensitivity = 0.4, .mass = 9},
        {.frequency = 40, .damping = 0.65, .resistance = 600, .sensitivity = 0.2, .mass = 5},
    };
    for (const sim::Geophone& phone : phones) {
        Plant(phone, "sound");
        const BounceFitResult result = Fit(phone, 1.0);
        ASSERT_EQ(result.ending, BounceFitResult::Ending::Done) << phone.frequency;
        ASSERT_EQ(result.channels.size(), std::size_t{kChannels});
        ExpectGeophones(result, phone, kDead - 1);
        EXPECT_EQ(result.channels[kDead - 1].outcome, BounceOutcome::NoOnset) << "no release reaches the board";
        const ChannelFit& clipped = result.channels[kClipped - 1];
        EXPECT_EQ(clipped.outcome, BounceOutcome::Open) << phone.frequency;
        EXPECT_TRUE(clipped.clipped);
    }
}

// An open line steps by the drive's whole open-circuit voltage. At 0.3 V that stays within the converter's range,
// and the fit names it open, while the geophones read as at any drive.
TEST_F(BounceRecord, AnOpenLineShowsTheWholeOpenCircuitVoltage)
{
    const sim::Geophone phone{.frequency = 14, .damping = 0.6, .resistance = 375, .sensitivity = 0.28, .mass = 11};
    Plant(phone, "open");
    const BounceFitResult result = Fit(phone, 0.3);
    ASSERT_EQ(result.ending, BounceFitResult::Ending::Done);
    ExpectGeophones(result, phone, kDead - 1);
    const ChannelFit& open = result.channels[kOpen - 1];
    EXPECT_EQ(open.outcome, BounceOutcome::Open);
    EXPECT_FALSE(open.clipped);
    EXPECT_GT(open.totalRes, 1e6);
}

} // namespace
