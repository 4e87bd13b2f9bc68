#include "diagnostics/geophone/bounce_models.h"
#include "diagnostics/geophone/geophone_params.h"
#include "numeric/statistics.h"
#include "sim/boards/physics/bounce.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

namespace {

using testing::DoubleNear;

constexpr double kInterval = 250e-6;
constexpr double kDrive = 5;

// What the bounce analysis does for one channel, up to the spec.
struct Fitted {
    BounceResult result = BounceResult::NotFitted;
    LineState state = LineState::Undecided;
    double resistance = 0;
    CGeophoneParams::Spec spec;
    double sensitivity = 0;
};

Fitted FitChannel(const sim::Trace& trace, double nominal, double mass, bool clipped = false)
{
    const auto onset = LargestDrop(trace);
    EXPECT_TRUE(onset);
    CGeophoneParams params(true);
    params.SetOpenThreshold(10000);
    params.SetResistanceFunction(LineResistance);
    const BounceData data{.samples = trace,
                          .start = *onset,
                          .end = static_cast<int>(trace.size()) - 1,
                          .sampleInterval = kInterval,
                          .nominalFrequency = nominal,
                          .onset = *onset,
                          .offset = 30,
                          .drive = kDrive};
    EXPECT_TRUE(params.SetBounceData(data));
    Fitted out{.result = params.EstimateAndFit(clipped)};
    out.state = params.GetState().state;
    out.resistance = LineResistance(params.StepAmplitude() / 1000, kDrive, true, data.circuit);
    if (const auto spec = params.GetSpec(); spec && out.state == LineState::Geophone) {
        out.spec = *spec;
        const auto peak = ModelPeakValue(params.GetFit().parameters) / 1000;
        out.sensitivity =
            GeophoneSensitivity(out.resistance, spec->frequency, spec->damping, peak, true, kDrive, mass, data.circuit);
    }
    return out;
}

struct PhoneCase {
    const char* name;
    sim::Geophone phone;
};

class GeophoneFit : public testing::TestWithParam<PhoneCase> {};

TEST_P(GeophoneFit, FindsTheSimulatedGeophoneWithinItsTolerances)
{
    const sim::LineUnderTest line{.phone = GetParam().phone};
    const sim::BounceTruth truth = sim::ExpectedBounce({.drive = kDrive}, line);
    for (const std::uint64_t seed : {1, 2, 3}) {
        const auto trace = sim::BounceTrace({.drive = kDrive}, line, {}, seed);
        const Fitted fit = FitChannel(trace, line.phone.frequency, line.phone.mass);
        ASSERT_EQ(fit.result, BounceResult::Done) << "seed " << seed;
        ASSERT_EQ(fit.state, LineState::Geophone);
        EXPECT_THAT(fit.resistance, DoubleNear(truth.resistance, 0.01 * truth.resistance));
        EXPECT_THAT(fit.spec.frequency, DoubleNear(truth.frequency, 0.01 * truth.frequency));
        EXPECT_THAT(fit.spec.damping, DoubleNear(truth.damping, 0.01 * truth.damping));
        EXPECT_THAT(fit.sensitivity, DoubleNear(truth.sensitivity, 0.02 * truth.sensitivity));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Phones, GeophoneFit,
    testing::Values(
        PhoneCase{"low", {.frequency = 4.5, .damping = 0.56, .resistance = 375, .sensitivity = 0.28}},
        PhoneCase{"common", {.frequency = 14, .damping = 0.7, .resistance = 1800, .sensitivity = 0.45, .mass = 9}},
        PhoneCase{"high", {.frequency = 40, .damping = 0.65, .resistance = 600, .sensitivity = 0.2, .mass = 5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GeophoneFit, NamesAnOpenLineAndAClippedOne)
{
    const sim::LineUnderTest open{.fault = sim::LineFault::Open};
    const auto trace = sim::BounceTrace({.drive = kDrive}, open, {}, 7);
    const Fitted fit = FitChannel(trace, 10, 11);
    EXPECT_EQ(fit.result, BounceResult::Done);
    EXPECT_EQ(fit.state, LineState::Open);
    EXPECT_GT(fit.resistance, 10000);

    // A clipped bounce is never taken for a geophone, whatever its step says.
    auto clipped = sim::BounceTrace({.drive = kDrive}, {}, {}, 7);
    for (float& sample : clipped)
        sample = std::max(sample, -20.0f);
    EXPECT_EQ(FitChannel(clipped, 10, 11, true).state, LineState::Open);
}

TEST(GeophoneFit, AResistanceAtTheThresholdIsConnected)
{
    const auto trace = sim::BounceTrace({.drive = kDrive}, {}, {}, 3);
    for (const auto& [threshold, state] : {std::pair{10000.0, LineState::Geophone}, {9999.0, LineState::Open}}) {
        CGeophoneParams params(true);
        params.SetOpenThreshold(threshold);
        params.SetResistanceFunction([](double, double, bool, const BounceCircuitOhms&) { return 10000.0; });
        const int onset = *LargestDrop(trace);
        ASSERT_TRUE(params.SetBounceData({.samples = trace,
                                          .start = onset,
                                          .end = static_cast<int>(trace.size()) - 1,
                                          .sampleInterval = kInterval,
                                          .nominalFrequency = 10,
                                          .onset = onset,
                                          .offset = 30,
                                          .drive = kDrive}));
        ASSERT_EQ(params.Estimate(false), BounceResult::Done);
        EXPECT_EQ(params.GetState().state, state) << threshold;
    }
}

TEST(GeophoneFit, RefusesWhatItCannotRead)
{
    const std::vector<float> trace(100, -1.0f);
    CGeophoneParams params(true);
    BounceData data{.samples = trace, .start = 10, .end = 99, .sampleInterval = 0, .onset = 10, .offset = 30};
    EXPECT_FALSE(params.SetBounceData(data)) << "no sample interval";
    data.sampleInterval = kInterval;
    ASSERT_TRUE(params.SetBounceData(data));
    EXPECT_EQ(params.EstimateAndFit(false), BounceResult::NoResistanceFunction);

    // A fit offset at the record's end leaves fewer samples than the model has parameters.
    params.SetResistanceFunction(LineResistance);
    data.offset = 86;
    ASSERT_TRUE(params.SetBounceData(data));
    EXPECT_EQ(params.EstimateAndFit(true), BounceResult::NotFitted);
}

TEST(BounceCircuit, ResistanceFromTheStepAndBack)
{
    const BounceCircuitOhms circuit;
    for (const bool differential : {true, false}) {
        const double open = circuit.OpenVolts(kDrive, differential);
        for (const double ohms : {50.0, 375.0, 5000.0, 1e6}) {
            const double step = open * ohms / (ohms + circuit.SourceOhms());
            EXPECT_THAT(LineResistance(-step, kDrive, differential, circuit), DoubleNear(ohms, 1e-9 * ohms));
        }
        // A step of the open-circuit voltage or more cannot come from anything on the line.
        for (const double step : {open, 1.5 * open})
            EXPECT_EQ(LineResistance(step, kDrive, differential, circuit), std::numeric_limits<double>::infinity());
    }
    EXPECT_EQ(GeophoneSensitivity(375, 10, 1.0, 0.1, true, kDrive, 11, circuit), 0);
}

TEST(BounceModels, DerivativesMatchTheirDifferenceQuotients)
{
    const std::vector<double> bounce{-80, -30, 0.02, 0.0004, 0.1, -0.7};
    const std::vector<double> open{-500, -300, 0.01, 0.0002};
    for (const auto& [model, start] : {std::pair{&BounceResponse, bounce}, std::pair{&TwoExponentials, open}}) {
        for (const double t : {0.0, 17.0, 230.0}) {
            std::vector<double> gradient(start.size());
            model(start, t, gradient);
            for (std::size_t j = 0; j < start.size(); ++j) {
                auto up = start, down = start;
                const double h = 1e-6 * std::max(1.0, std::abs(start[j]));
                up[j] += h, down[j] -= h;
                const double quotient = (model(up, t, {}) - model(down, t, {})) / (2 * h);
                EXPECT_THAT(gradient[j], DoubleNear(quotient, 1e-5 * std::max(1.0, std::abs(quotient))))
                    << "parameter " << j << " at " << t;
            }
        }
    }
}

TEST(BounceModels, AWindowAgreesWithItsSamples)
{
    const std::vector<double> p{-80, -30, 0.02, 0.0004, 0.1, -0.7};
    constexpr std::size_t kCount = 3000;
    std::vector<double> values(kCount), jacobian(kCount * 6), gradient(6);
    BounceResponseWindow(p, 30, 1, values, jacobian);
    for (const std::size_t i : {std::size_t{0}, std::size_t{1}, std::size_t{1234}, kCount - 1}) {
        const double t = 30.0 + static_cast<double>(i);
        EXPECT_NEAR(values[i], BounceResponse(p, t, gradient), 1e-9 * std::abs(values[i]) + 1e-12) << i;
        for (std::size_t j = 0; j < 6; ++j)
            EXPECT_NEAR(jacobian[i * 6 + j], gradient[j], 1e-9 * std::abs(gradient[j]) + 1e-12) << i << " " << j;
    }
}

TEST(NonlinearFit, AParameterThatIsNoNumberStopsTheFit)
{
    std::vector<float> samples(50);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(3 * std::exp(-0.1 * i) + std::exp(-0.01 * i));
    NonlinearFit solver;
    std::vector<double> good{2, 2, 0.2, 0.02};
    EXPECT_TRUE(solver.Run(TwoExponentialsWindow, {samples}, good).fitted);
    EXPECT_NEAR(good[2], 0.1, 1e-3);
    std::vector<double> bad{2, std::nan(""), 0.2, 0.02};
    const auto result = solver.Run(TwoExponentialsWindow, {samples}, bad);
    EXPECT_FALSE(result.fitted);
    EXPECT_LT(result.info, 0);
}

} // namespace
