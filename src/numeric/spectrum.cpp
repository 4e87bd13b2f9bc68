#include "numeric/spectrum.h"

#include <array>
#include <cmath>

namespace {

constexpr std::array kNuttall = {0.355768, 0.487396, 0.144232, 0.012604};
constexpr double kPi = 3.1415926;

} // namespace

float ComputeNuttallWindow(int length, std::span<float> halfWindow)
{
    double sum = 0;
    for (int i = 0; i < length / 2; ++i) {
        const double angle = 2 * kPi * ((i + 0.5) / length - 0.5);
        double weight = 0;
        for (int k = 0; k < std::ssize(kNuttall); ++k)
            weight += kNuttall[k] * std::cos(k * angle);
        halfWindow[i] = static_cast<float>(weight);
        sum += weight;
    }
    return sum > 0 ? static_cast<float>(length / (2 * sum)) : 1;
}

void ApplyTaper(std::span<float> data, std::span<const float> halfWindow)
{
    for (std::size_t i = 0; i < data.size() / 2; ++i) {
        data[i] *= halfWindow[i];
        data[data.size() - 1 - i] *= halfWindow[i];
    }
}

float NuttallResponse(float bins)
{
    const double x = std::abs(bins);
    double sum = 0;
    for (int k = 0; k < std::ssize(kNuttall); ++k) {
        if (x == k)
            return static_cast<float>(k == 0 ? 1 : kNuttall[k] * 0.5 / kNuttall[0]);
        sum += (k % 2 == 0 ? 1 : -1) * kNuttall[k] / (x * x - k * k);
    }
    return static_cast<float>(std::abs(std::sin(kPi * x) * (x / kPi) * sum / kNuttall[0]));
}

void Magnitudes(std::span<const float> pairs, std::span<float> out)
{
    for (std::size_t i = 0; i < pairs.size() / 2; ++i) {
        const double re = pairs[2 * i], im = pairs[2 * i + 1];
        out[i] = static_cast<float>(std::sqrt(re * re + im * im));
    }
}

void UnwrapHalfTurns(std::span<float> phases)
{
    int halfTurns = 0;
    for (std::size_t i = 1; i < phases.size(); ++i) {
        const double step = phases[i] + halfTurns * kPi - phases[i - 1];
        if (std::abs(step) > kPi / 2)
            halfTurns += step < 0 ? 1 : -1;
        phases[i] = static_cast<float>(phases[i] + halfTurns * kPi);
    }
}
