#include "processing/cmd_script.h"
#include "processing/commands/correlation_filter.h"
#include "support/records/test_records.h"

#include <gmock/gmock.h>

using enum ProcessResult;

namespace {

constexpr int kSweepSamples = 500;
constexpr int kEchoAt = 120;
const CCorrelation kCorrelation{.m_bCorrelationOn = true, .m_iPilotChannel = 1, .m_fPilotLenInSec = 0.5f};

float Sweep(int sample)
{
    return sample < 0 || sample >= kSweepSamples ? 0 : 1e5f * std::sin(0.1f * sample + 0.002f * sample * sample);
}

// The pilot, and its echo.
std::unique_ptr<CSeisData> MakeSweepRecord()
{
    return MakeTestRecord(2, 900, 1'000'000, [](int trace, int sample) { return Sweep(sample - trace * kEchoAt); });
}

long PeakAt(const CSeisData& record, int trace)
{
    const auto samples = record.GetTraceData(trace);
    return std::ranges::max_element(samples) - samples.begin();
}

} // namespace

TEST(RecordProcessing, CorrelationEqualsTheDirectSumAndHappensOnce)
{
    const auto record = MakeSweepRecord();
    EXPECT_EQ(record->ComputePilotQuality(kCorrelation), Refused);
    ASSERT_EQ(record->CorrelateWithPilot(kCorrelation), Done);
    ASSERT_EQ(record->m_nSamples, 400);
    const float peak = record->GetTraceData(1)[kEchoAt];
    for (int lag = 0; lag < 400; ++lag) {
        double sum = 0;
        for (int k = 0; k < kSweepSamples; ++k)
            sum += double{Sweep(lag + k - kEchoAt)} * Sweep(k);
        ASSERT_NEAR(record->GetTraceData(1)[lag], sum / (262144.0 * kSweepSamples), 1e-5 * peak);
    }
    EXPECT_EQ(record->Correlate(kCorrelation), Refused);
    EXPECT_EQ(record->Spike({}), Refused);

    ASSERT_EQ(record->ComputePilotQuality(kCorrelation), Done);
    EXPECT_GT(record->m_lfPilotQuality, 1);
    CCorrelation symmetric = kCorrelation;
    symmetric.m_iPilotSymetry = 1;
    ASSERT_EQ(record->ApplyPilotSymmetry(symmetric, {}), Done);
    EXPECT_EQ(PeakAt(*record, 0), 199);
    EXPECT_EQ(PeakAt(*record, 1), kEchoAt);
}

TEST(RecordProcessing, BadCorrelationParametersChangeNoSample)
{
    const auto record = MakeSweepRecord();
    for (const auto& [channel, seconds] : {std::pair{3, 0.5f}, {-1, 0.5f}, {1, 0.0f}, {1, 0.9005f}})
        EXPECT_EQ(record->Correlate({true, channel, seconds}), Invalid);
    record->SetDataState(DataState::MemoryClear);
    EXPECT_EQ(record->Correlate(kCorrelation), Empty);
    EXPECT_EQ(TraceOf(*record, 0), TraceOf(*MakeSweepRecord(), 0));
}

TEST(RecordProcessing, ACommandWritesOnlyIntoItsDestination)
{
    const auto record = MakeSweepRecord();
    CSeisData shown;
    EXPECT_TRUE(record->CopyTo(shown));
    CCorrelationFilter command;
    command.m_iPilotChannel = 1;
    command.m_fPilotLenInSec = 0.5f;

    command.SetEnable(false);
    EXPECT_EQ(record->ApplyCmd(command, &shown), Refused);
    CCmdScript emptyScript;
    EXPECT_EQ(record->ApplyScript(emptyScript, &shown), Refused);
    EXPECT_EQ(shown.m_nSamples, 900);

    command.SetEnable(true);
    ASSERT_EQ(record->ApplyCmd(command, &shown), Done);
    EXPECT_EQ(shown.m_nSamples, 400);
    EXPECT_EQ(shown.m_processingState, ProcessingState::Correlated);
    EXPECT_GT(shown.m_lfPilotQuality, 1);
    EXPECT_EQ(PeakAt(shown, 1), kEchoAt);
    EXPECT_EQ(TraceOf(*record, 1), TraceOf(*MakeSweepRecord(), 1));

    CSeisData tooSmall;
    EXPECT_EQ(record->ApplyCmd(command, &tooSmall), Invalid);
}

TEST(RecordProcessing, SpikeTrainsAddUpToThePilot)
{
    // Channels 2 and 3 ring with one blow each, over noise below 1 mV.
    const auto make = [] {
        return MakeTestRecord(3, 200, 1'000'000, [](int trace, int sample) {
            return trace > 0 && sample >= 50 * trace && sample < 50 * trace + 5 ? 1e4f * trace : 5000.0f;
        });
    };
    CSpike spike{.m_bSpikeOn = true, .m_iPilotChannel = 1};
    spike.m_SpikeParam[0] = {1, 20, 2};
    spike.m_SpikeParam[2] = {1, 20, 3};
    std::vector<float> expected(200);
    expected[50] = expected[100] = 2e4f;

    for (const int pilot : {1, 3}) {
        const auto record = make();
        spike.m_iPilotChannel = pilot;
        ASSERT_EQ(record->Spike(spike), Done);
        EXPECT_EQ(TraceOf(*record, pilot - 1), expected);
        EXPECT_EQ(record->Spike(spike), Refused);
    }
    spike.m_iPilotChannel = CSpike::kNoPilotWanted;
    EXPECT_EQ(make()->Spike(spike), Done);
    spike.m_iPilotChannel = 9;
    EXPECT_EQ(make()->Spike(spike), Invalid);
}

TEST(RecordProcessing, StackingAddsEverythingOrNothing)
{
    const auto stack = MakeTestRecord(5, 50);
    const auto shot = MakeTestRecord(5, 50);
    ASSERT_EQ(stack->StackRecord(*shot), Done);
    EXPECT_EQ(stack->StackRecord(*MakeTestRecord(5, 51)), Invalid);
    shot->m_ChannelNumbers[4] = 9;
    EXPECT_EQ(stack->StackRecord(*shot), ChannelMismatch);
    shot->m_ChannelNumbers[0] = 8;
    EXPECT_EQ(stack->StackRecord(*shot), Invalid);

    EXPECT_EQ(stack->GetTraceData(1)[9], 2 * TestSignal(1, 9));
    EXPECT_THAT(stack->m_StackCounts, testing::Each(2));
}
