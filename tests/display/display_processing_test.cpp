#include "display/plot/plot_disp.h"
#include "display/plot/plot_param.h"
#include "support/records/test_records.h"

#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <numbers>
#include <random>

namespace {

// The formula itself, summed afresh for every sample.
std::vector<float> AgcByDefinition(const std::vector<float>& x, int window)
{
    const auto n = static_cast<std::ptrdiff_t>(x.size());
    const std::ptrdiff_t half = std::min<std::ptrdiff_t>(window / 2, n / 2);
    std::vector<float> out(x.size());
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        double sum = 0;
        const auto low = std::max<std::ptrdiff_t>(0, k - half);
        const auto high = std::min(n - 1, k + half);
        for (auto j = low; j <= high; ++j)
            sum += std::abs(x[static_cast<std::size_t>(j)]);
        out[static_cast<std::size_t>(k)] =
            static_cast<float>(x[static_cast<std::size_t>(k)] * 65536.0 / (sum / double(high - low + 1) + 1.0));
    }
    return out;
}

TEST(DisplayProcessing, AgcFollowsItsFormulaForEveryWindow)
{
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 300.0f);
    std::vector<float> trace(3000);
    for (float& value : trace)
        value = noise(random);
    for (const int window : {1, 2, 7, 100, 999, 5000}) {
        std::vector<float> ours(trace.size());
        CPlotParam::ApplyAgc(trace, ours, window);
        const std::vector<float> expected = AgcByDefinition(trace, window);
        for (std::size_t k = 0; k < trace.size(); ++k)
            ASSERT_NEAR(ours[k], expected[k], std::abs(expected[k]) * 1e-4 + 1e-3)
                << "window " << window << " at " << k;
    }
    std::vector<float> constant(10, 9.0f);
    CPlotParam::ApplyAgc(constant, constant, 100);
    EXPECT_FLOAT_EQ(constant[4], 65536.0f * 9 / 10);
}

// The RMS of the second half of a trace, after the filter has settled.
double SettledRms(std::span<const float> trace)
{
    double sum = 0;
    for (std::size_t i = trace.size() / 2; i < trace.size(); ++i)
        sum += double{trace[i]} * trace[i];
    return std::sqrt(sum / static_cast<double>(trace.size() - trace.size() / 2));
}

TEST(DisplayProcessing, FiltersAreThreeDecibelsDownAtTheCutAndLeaveTheRecordAlone)
{
    constexpr int kIntervalNs = 1'000'000; // 1 kHz
    struct Case {
        const char* name;
        int highCut, lowCut;
        double hz;
    } const cases[] = {{"high cut at 100 Hz", 100, 0, 100.0}, {"low cut at 20 Hz", 0, 20, 20.0}};
    for (const Case& c : cases) {
        auto record = MakeTestRecord(1, 8000, kIntervalNs, [&](int, int sample) {
            return static_cast<float>(1000.0 * std::sin(2 * std::numbers::pi * c.hz * sample * 1e-3));
        });
        const std::vector<float> before = TraceOf(*record, 0);
        CPlotParam param;
        param.SetFrequencyFilterOn(true);
        param.SetHighCut(c.highCut);
        param.SetLowCut(c.lowCut);
        CSeisData agc;
        CSeisData copy;
        ASSERT_TRUE(param.PrepareForNewRecord(*record));
        ASSERT_TRUE(param.ProcessForDisplay(*record, agc, &copy));
        EXPECT_EQ(&param.SelectDisplayRecord(*record, agc, &copy), &copy) << c.name;
        const double db = 20 * std::log10(SettledRms(copy.GetTraceData(0)) / SettledRms(record->GetTraceData(0)));
        EXPECT_NEAR(db, -3.01, 0.2) << c.name;
        EXPECT_EQ(TraceOf(*record, 0), before) << c.name << ": the saved samples are untouched";
    }
}

TEST(DisplayProcessing, RepaintOfUnchangedDataProcessesNothing)
{
    auto record = MakeTestRecord(4, 500);
    CPlotParam param;
    param.SetAgcOn(true);
    CSeisData agc;
    CSeisData copy;
    ASSERT_TRUE(param.PrepareForNewRecord(*record));
    ASSERT_TRUE(param.ProcessForDisplay(*record, agc, &copy));
    EXPECT_EQ(&param.SelectDisplayRecord(*record, agc, &copy), &agc);
    EXPECT_FALSE(param.PrepareForNewRecord(*record));

    // Two renderers keep their own account of one record: the second still processes it.
    CPlotParam other;
    other.SetAgcOn(true);
    EXPECT_TRUE(other.PrepareForNewRecord(*record));

    param.NoteDataChanged();
    EXPECT_TRUE(param.PrepareForNewRecord(*record));
}

TEST(DisplayProcessing, OneSampleAndEmptyRecordsAreDrawnRaw)
{
    CSeisData agc;
    CSeisData copy;
    CPlotParam param;
    param.SetAgcOn(true);
    param.SetFrequencyFilterOn(true);
    param.SetHighCut(50);
    auto single = MakeTestRecord(2, 1);
    ASSERT_TRUE(param.ProcessForDisplay(*single, agc, &copy));
    EXPECT_EQ(param.GetSelector(), CPlotParam::Selector::Record);
    auto empty = MakeTestRecord(2, 100);
    empty->SetDataState(DataState::MemoryClear);
    ASSERT_TRUE(param.ProcessForDisplay(*empty, agc, &copy));
    EXPECT_EQ(param.GetSelector(), CPlotParam::Selector::Record);
}

TEST(DisplayProcessing, NormalisedGainsCanSkipTheStartOfTheRecord)
{
    // 1 ms samples: an early event of 100 inside 5 to 50 ms, a large one of 10000 at 200 ms.
    auto record = MakeTestRecord(
        1, 400, 1'000'000, [](int, int sample) { return sample == 20 ? 100.0f : (sample == 200 ? 10000.0f : 0.0f); });
    CPlotDisp plot;
    CPlotParam param;
    param.SetNormalizeOn(true);
    param.ComputeNormalizeGains(*record, plot, 0);
    EXPECT_NEAR(param.GetChannelGain(1), CPlotParam::kFullSwingGain / 10000, 1e-6);
    param.SetNormalizeSkipStart(true);
    param.ComputeNormalizeGains(*record, plot, 0);
    EXPECT_NEAR(param.GetChannelGain(1), CPlotParam::kFullSwingGain / 100, 1e-3);
}

} // namespace
