#include "geometry/velocity/velocity_files.h"
#include "geometry/velocity/velocity_gather.h"
#include "geometry/velocity/velocity_plot.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"
#include "support/records/test_records.h"

#include <cmath>
#include <fstream>
#include <gmock/gmock.h>
#include <numbers>

using testing::ElementsAre;

namespace {

VelocityFunction Function(std::initializer_list<VelocityPoint> points)
{
    VelocityFunction function;
    std::ranges::copy(points, function.begin());
    return function;
}

std::vector<float> Times(const VelocityFunction& function)
{
    std::vector<float> times;
    for (int point = 0; point < UsedPoints(function); ++point)
        times.push_back(function[point].VelocityTime);
    return times;
}

} // namespace

TEST(VelocityFiles, ReadTwoNumbersALineWhateverSeparatesThem)
{
    struct Case {
        const char* text;
        VelocityPoint first;
        VelocityPoint second;
        int used;
    };
    const Case cases[] = {
        {"0.5,2000\n1.0 2500\n", {0.5f, 2000}, {1.0f, 2500}, 2},
        {"0.5\t2000\r\n1.0 ,, 2500 9 9\n", {0.5f, 2000}, {1.0f, 2500}, 2},
        {"0.5 2000\n\n1.0 2500\n", {0.5f, 2000}, {0, 0}, 1}, // a blank line ends the function there
        {"0.5 x\n", {0.5f, 0}, {0, 0}, 0},
        {"", {0, 0}, {0, 0}, 0},
    };
    for (const Case& c : cases) {
        const VelocityFunction read = ParseVelocityFunction(c.text);
        EXPECT_EQ(read[0], c.first) << c.text;
        EXPECT_EQ(read[1], c.second) << c.text;
        EXPECT_EQ(read[9], (VelocityPoint{0, 0})) << "lines the file lacks read as 0 0";
        EXPECT_EQ(UsedPoints(read), c.used) << c.text;
    }
    EXPECT_EQ(ParseTopMuteFunction("3,120\n\n+7 250\n")[2], (TopMutePoint{7, 250}));
    EXPECT_EQ(UsedPoints(ParseVelocityFunction("1 1\n2 2\n3 3\n4 4\n5 5\n6 6\n7 7\n8 8\n9 9\n10 10\n11 11\n")), 10);
}

TEST(VelocityFiles, WriteUpToTheEndOfTheFunctionAndReadBackTheSame)
{
    const VelocityFunction four = Function({{0.1f, 1500}, {0.2f, 1800}, {0.4f, 2200}, {0.8f, 2600}, {0.9f, 0}});
    EXPECT_EQ(FormatVelocityFunction(four),
              "0.100000 1500.000000\n0.200000 1800.000000\n0.400000 2200.000000\n0.800000 2600.000000\n");
    TopMuteFunction mute{};
    EXPECT_EQ(std::ranges::count(FormatTopMuteFunction(mute), '\n'), 10) << "entries of 0 are written";
    mute[3].TimeMs = -1;
    EXPECT_EQ(FormatTopMuteFunction(mute), "0 0\n0 0\n0 0\n");

    const auto file = TestHome() / "picked.vfn";
    ASSERT_TRUE(WriteVelocityFile(file, four));
    const auto read = ReadVelocityFile(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(std::vector(read->begin(), read->begin() + 4), std::vector(four.begin(), four.begin() + 4));
    EXPECT_FALSE(ReadVelocityFile(TestHome() / "none.vfn"));
    EXPECT_FALSE(WriteTopMuteFile(TestHome() / "no folder" / "x.tfn", mute));
}

TEST(VelocityRange, HoldsAtMostOneHundredAndOneTraces)
{
    VelocityRange range{1500, 3000, 10};
    EXPECT_EQ(range.TraceCount(), 151);
    EXPECT_TRUE(range.FitTraceCount());
    EXPECT_EQ(range.increment, 15);
    EXPECT_EQ(range.TraceCount(), 101);
    EXPECT_FALSE(range.FitTraceCount());
    EXPECT_EQ((VelocityRange{1500, 1501, 1}.TraceCount()), 2);
}

TEST(VelocityRange, StoredVelocitiesAreBroughtIntoTheLimitsBeforeUse)
{
    struct Case {
        VelocityRange stored;
        VelocityRange bounded;
    };
    const Case cases[] = {
        {{1500, 3000, 0}, {1500, 3000, 1}}, // an increment of 0 would make the count endless
        {{3000, 1500, 40}, {1500, 3000, 40}}, {{100, 9000, 9000}, {300, 7000, 7000}},
        {{7000, 7000, 40}, {6999, 7000, 40}}, {{NAN, 2000, NAN}, {300, 2000, 1}},
    };
    for (const Case& c : cases) {
        const VelocityRange bounded = VelocityRange::Bounded(c.stored);
        EXPECT_EQ(bounded.start, c.bounded.start) << c.stored.start;
        EXPECT_EQ(bounded.end, c.bounded.end) << c.stored.end;
        EXPECT_EQ(bounded.increment, c.bounded.increment) << c.stored.increment;
        EXPECT_GE(bounded.TraceCount(), 1);
    }
}

TEST(VelocityFunctionPoints, AreAddedInTimeOrderUpToTen)
{
    VelocityFunction function = Function({{0.2f, 1800}, {0.4f, 2200}});
    ASSERT_TRUE(AddFunctionPoint(function, {0.1f, 1500}));
    ASSERT_TRUE(AddFunctionPoint(function, {0.9f, 2600}));
    ASSERT_TRUE(AddFunctionPoint(function, {0.3f, 2000}));
    EXPECT_THAT(Times(function), ElementsAre(0.1f, 0.2f, 0.3f, 0.4f, 0.9f));

    for (int more = 0; more < 5; ++more)
        ASSERT_TRUE(AddFunctionPoint(function, {1.0f + more, 3000}));
    const VelocityFunction full = function;
    EXPECT_FALSE(AddFunctionPoint(function, {0.05f, 1000}));
    EXPECT_EQ(function, full);
    DeleteFunctionPoint(function, 2);
    EXPECT_EQ(UsedPoints(function), 9);
    EXPECT_TRUE(AddFunctionPoint(function, {0.05f, 1000}));
    EXPECT_EQ(function[0], (VelocityPoint{0.05f, 1000}));

    VelocityFunction empty{};
    ASSERT_TRUE(AddFunctionPoint(empty, {0.7f, 2000}));
    EXPECT_THAT(Times(empty), ElementsAre(0.7f));
}

TEST(VelocityFunctionPoints, ADraggedPointFindsItsPlaceInTime)
{
    VelocityFunction function = Function({{0.1f, 1500}, {0.2f, 1800}, {0.3f, 2000}, {0.4f, 2200}});
    function[3].VelocityTime = 0.15f;
    SortFunctionPoints(function);
    EXPECT_THAT(Times(function), ElementsAre(0.1f, 0.15f, 0.2f, 0.3f));
    EXPECT_EQ(function[1].Velocity, 2200);
}

// One reflection at 0.1 s under 2000 m/s, 24 channels 10 m apart with the shot at the first.
TEST(VelocityGather, EachTraceIsTheConstantVelocityStackThatNumPyMakes)
{
    constexpr int kChannels = 24;
    constexpr int kSamples = 1000;
    constexpr double kInterval = 0.0005;
    const auto shot = MakeTestRecord(kChannels, kSamples, 500'000, [](int trace, int sample) {
        const double arrival = std::hypot(0.1, trace * 10.0 / 2000);
        const double lag = std::numbers::pi * 40 * (sample * kInterval - arrival);
        return static_cast<float>(1000 * (1 - 2 * lag * lag) * std::exp(-lag * lag));
    });
    shot->m_fBaseInterval = 10;
    const VelocityRange range{1500, 2500, 20};
    const NmoSettings settings{.taperMs = 5};
    CSeisData gather;
    ASSERT_TRUE(gather.CopyAllChannelsFrom(*shot, range.TraceCount()));
    ASSERT_TRUE(ComputeConstantVelocityStacks(*shot, gather, range, settings));
    EXPECT_EQ(gather.GetChannelNumber(50), 51);

    const auto folder = TestHome();
    auto write = [&](const char* name, const CSeisData& record) {
        std::ofstream out(folder / name, std::ios::binary);
        for (int trace = 0; trace < record.m_nChannels; ++trace)
            out.write(reinterpret_cast<const char*>(record.GetTraceData(trace).data()), kSamples * sizeof(float));
    };
    write("shot.f32", *shot);
    write("gather.f32", gather);
    std::ofstream(folder / "shape.txt") << kChannels << ' ' << kSamples << ' ' << kInterval << " 0 10 5 " << range.start
                                        << ' ' << range.increment << ' ' << range.TraceCount();
    const ProgramRun judge = RunPython("tests/geometry/velocity/stack_judge.py", {folder.string(), "0.1"});
    ASSERT_EQ(judge.exitCode, 0) << judge.output << judge.errors;
    std::istringstream said(judge.output);
    double worst = 0, strongest = 0;
    said >> worst >> strongest;
    EXPECT_LE(worst, 0.01);
    EXPECT_NEAR(strongest, 2000, range.increment);

    // And the gather says the same of itself.
    const int at = shot->TimeToSample(0.1);
    int best = 0;
    for (int trace = 0; trace < gather.m_nChannels; ++trace)
        if (std::abs(gather.GetTraceData(trace)[at]) > std::abs(gather.GetTraceData(best)[at]))
            best = trace;
    EXPECT_NEAR(range.VelocityOf(best), 2000, range.increment);
}
