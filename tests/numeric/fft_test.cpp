#include "numeric/fft.h"

#include <gmock/gmock.h>

#include <complex>
#include <numbers>
#include <random>

namespace {

using testing::DoubleNear;
using testing::Pointwise;

std::vector<double> Noise(std::size_t count)
{
    std::mt19937 random(1);
    std::vector<double> values(count);
    for (double& value : values)
        value = std::uniform_real_distribution<float>(-1, 1)(random);
    return values;
}

std::vector<double> PlainDft(const std::vector<double>& pairs, int sign)
{
    const std::size_t n = pairs.size() / 2;
    std::vector<double> result;
    for (std::size_t k = 0; k < n; ++k) {
        std::complex<double> sum;
        for (std::size_t t = 0; t < n; ++t)
            sum += std::complex(pairs[2 * t], pairs[2 * t + 1]) *
                   std::polar(1.0, sign * 2 * std::numbers::pi * (k * t % n) / n);
        result.insert(result.end(), {sum.real(), sum.imag()});
    }
    return result;
}

template <class T>
std::vector<double> Transformed(void (*fft)(std::span<T>, FftDirection), const std::vector<double>& input,
                                FftDirection direction)
{
    std::vector<T> data(input.begin(), input.end());
    fft(data, direction);
    return {data.begin(), data.end()};
}

TEST(Fft, ComplexEqualsThePlainTransformInBothDirections)
{
    for (std::size_t n = 1; n <= 512; n *= 2) {
        SCOPED_TRACE(n);
        const auto input = Noise(2 * n);
        for (const auto& [direction, sign] : {std::pair{FftDirection::Forward, 1}, {FftDirection::Inverse, -1}}) {
            const auto expected = PlainDft(input, sign);
            EXPECT_THAT(Transformed(ComplexFft, input, direction), Pointwise(DoubleNear(2e-5), expected));
            EXPECT_THAT(Transformed(ComplexFftDouble, input, direction), Pointwise(DoubleNear(1e-12), expected));
        }
    }
}

TEST(Fft, RealPacksTheSpectrumAndReturnsHalfTheLengthTimesTheSamples)
{
    for (std::size_t n = 2; n <= 512; n *= 2) {
        SCOPED_TRACE(n);
        const auto samples = Noise(n);
        std::vector<double> pairs, scaled;
        for (double sample : samples) {
            pairs.insert(pairs.end(), {sample, 0});
            scaled.push_back(sample * n / 2);
        }
        auto packed = PlainDft(pairs, 1);
        packed[1] = packed[n];
        packed.resize(n);

        EXPECT_THAT(Transformed(RealFft, samples, FftDirection::Forward), Pointwise(DoubleNear(2e-5), packed));
        EXPECT_THAT(Transformed(RealFftDouble, samples, FftDirection::Forward), Pointwise(DoubleNear(1e-12), packed));
        EXPECT_THAT(Transformed(RealFft, packed, FftDirection::Inverse), Pointwise(DoubleNear(2e-4), scaled));
        EXPECT_THAT(Transformed(RealFftDouble, packed, FftDirection::Inverse), Pointwise(DoubleNear(1e-11), scaled));
    }
}

TEST(Fft, RefusesALengthThatIsNoPowerOfTwo)
{
    std::vector<float> data(12);
    EXPECT_THROW(RealFft(data, FftDirection::Forward), std::invalid_argument);
}

// Series shorter than the transform, as long and longer, and an odd number of output samples, against the plain
// circular sum; the round trip multiplies by half the length.
TEST(Fft, CorrelationThroughTheTransformIsThePlainCircularSum)
{
    for (std::size_t length = 2; length <= 512; length *= 8) {
        const std::vector<double> reference = Noise(length);
        std::vector<float> filter(reference.begin(), reference.end());
        RealFft(filter, FftDirection::Forward);
        for (const std::size_t samples : {length / 2 + 1, length, length + 3}) {
            std::vector<double> series = Noise(samples + 5);
            series.erase(series.begin(), series.begin() + 5);
            const std::vector<float> input(series.begin(), series.end());
            std::vector<float> out(length - 1, 1e9f);
            CorrelateByRealFft(input, filter, out);
            std::vector<double> expected(out.size());
            for (std::size_t lag = 0; lag < out.size(); ++lag)
                for (std::size_t k = 0; k < length; ++k) {
                    const std::size_t at = (lag + k) % length;
                    expected[lag] += (at < samples ? series[at] : 0) * reference[k] * length / 2;
                }
            EXPECT_THAT(std::vector<double>(out.begin(), out.end()), Pointwise(DoubleNear(1e-3), expected))
                << length << " samples " << samples;
        }
    }
}

} // namespace
