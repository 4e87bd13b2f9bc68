#include "numeric/spectrum.h"

#include "numeric/fft.h"
#include "numeric/spectral_peaks.h"

#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

namespace {

using testing::FloatNear;
using testing::Pointwise;

std::vector<float> SpectrumOfSine(double bin, double amplitude)
{
    constexpr int kLength = 1024;
    std::vector<float> data(kLength), window(kLength / 2), spectrum(kLength / 2);
    const double gain = ComputeNuttallWindow(kLength, window) * 2.0 / kLength;
    for (int i = 0; i < kLength; ++i)
        data[i] = static_cast<float>(gain * amplitude * std::sin(2 * std::numbers::pi * bin * i / kLength + 1));
    ApplyTaper(data, window);
    RealFft(data, FftDirection::Forward);
    Magnitudes(data, spectrum);
    return spectrum;
}

std::vector<float> GentleSlope()
{
    std::vector<float> spectrum(4096);
    for (std::size_t i = 0; i < spectrum.size(); ++i)
        spectrum[i] = 10 - 0.001f * i;
    return spectrum;
}

TEST(Spectrum, ASineBetweenBinsKeepsItsFrequencyAndAmplitude)
{
    for (const double bin : {100.0, 100.3, 100.5, 99.8}) {
        const SpectralPeak peak = FindPeakNear(SpectrumOfSine(bin, 7), 50, 0.001f, 0.5f);
        EXPECT_NEAR(peak.position, bin, 0.003);
        EXPECT_NEAR(peak.amplitude, 7, 0.01);
    }
    EXPECT_FLOAT_EQ(NuttallResponse(1), 0.487396 * 0.5 / 0.355768);
}

TEST(Spectrum, EachInterpolationRecoversItsOwnShape)
{
    std::vector<float> parabola, sinc;
    for (int i = 0; i < 20; ++i) {
        parabola.push_back(200 - std::pow(i - 10.25f, 2));
        sinc.push_back(5 * std::sin(1.7f * (i - 10.25f)) / (1.7f * (i - 10.25f)));
    }
    const auto expectPeak = [](SpectralPeak peak, float position, float amplitude) {
        EXPECT_NEAR(peak.position, position, 1e-3);
        EXPECT_NEAR(peak.amplitude, amplitude, 5e-3);
    };
    expectPeak(FindPeak(parabola, 0, 20, PeakInterpolation::Parabola), 10.25f, 200);
    expectPeak(FindPeak(sinc, 0, 20, PeakInterpolation::Sinc), 10.25f, 5);
    expectPeak(FindPeak(parabola, 9, 20, PeakInterpolation::Sinc), 10.25f, 200); // too near the edge for a sinc
    expectPeak(FindPeak(parabola, 10, 99, PeakInterpolation::Nuttall), 10, parabola[10]);
    expectPeak(FindPeak(parabola, 30, 99, PeakInterpolation::None), 30, 0);
}

TEST(Spectrum, GlitchesAreRepairedAndTheEndsSkipped)
{
    using Outcome = GlitchRepair::Outcome;
    auto spectrum = GentleSlope();
    EXPECT_EQ(RepairGlitch(spectrum, 300).outcome, Outcome::Sound);
    for (const float height : {1.2f, 30.0f}) {
        spectrum[300] *= height;
        EXPECT_EQ(RepairGlitch(spectrum, 300).outcome, Outcome::Repaired);
        EXPECT_THAT(spectrum, Pointwise(FloatNear(1e-5f), GentleSlope()));
    }
    spectrum[2] = 50;
    EXPECT_THAT(RepairGlitch(spectrum, 2), testing::FieldsAre(Outcome::Skip, 6));
    EXPECT_THAT(RepairGlitch(spectrum, 4094), testing::FieldsAre(Outcome::Skip, 4094));
}

TEST(Spectrum, ACornerIsSmoothedAlsoAtAHighBin)
{
    auto spectrum = GentleSlope();
    EXPECT_EQ(SmoothCorner(spectrum, 4000, true), 0);
    for (const auto& [bin, quartic, reach] : {std::tuple{4000, true, 15}, {10, false, 9}}) {
        spectrum[bin] /= 2;
        EXPECT_EQ(SmoothCorner(spectrum, bin, quartic), reach);
        EXPECT_THAT(spectrum, Pointwise(FloatNear(1e-5f), GentleSlope()));
    }
}

TEST(Spectrum, HalfTurnsAreUnwrapped)
{
    constexpr float kPi = std::numbers::pi_v<float>;
    std::vector<float> phases = {1.2f, 1.5f, 1.8f - kPi, 2.1f - kPi, 1.4f};
    UnwrapHalfTurns(phases);
    EXPECT_THAT(phases, Pointwise(FloatNear(1e-5f), {1.2f, 1.5f, 1.8f, 2.1f, 1.4f}));
}

// Pairs whose squares would leave the range of a float, a silent bin and a count that no vector width divides, in
// place.
TEST(Spectrum, DecibelsAreThoseOfTheExactAmplitudeOverTheWholeRange)
{
    const std::vector<std::pair<float, float>> bins = {
        {3, 4},    {-3, 4},          {0, -1}, {1e30f, 1e30f}, {-2e-30f, 1e-31f}, {0, 0}, {1e-42f, 0},
        {7, 0.5f}, {12345, -678},    {1, 1},  {5, 5},         {-1e4f, 3},        {2, 0}, {0, 3e20f},
        {9, 9},    {1e-20f, 2e-20f}, {6, -8}, {0.1f, 0.2f},
    };
    std::vector<float> pairs, expected;
    for (const auto& [re, im] : bins) {
        pairs.insert(pairs.end(), {re, im});
        expected.push_back(static_cast<float>(20 * std::log10(std::hypot(double{re}, double{im}) * 0.5)));
    }
    AmplitudeDecibels(pairs, 0.5f, pairs);
    for (std::size_t k = 0; k < bins.size(); ++k) {
        if (std::isinf(expected[k]))
            EXPECT_EQ(pairs[k], expected[k]) << "bin " << k;
        else
            EXPECT_NEAR(pairs[k], expected[k], 1e-4) << "bin " << k;
    }
}

} // namespace
