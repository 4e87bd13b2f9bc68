#include "diagnostics/geophone/bounce_models.h"

#include <array>
#include <cmath>
#include <complex>

namespace {

// The bounce response at T = t - ts, from e^(-alpha T) cos(omega T), e^(-alpha T) sin(omega T) and e^(-beta T).
double Bounce(std::span<const double> p, double T, double fc, double fs, double slow, std::span<double> gradient)
{
    const double a = p[0], b = p[1], alpha = p[2], beta = p[3], omega = p[4];
    const double k = omega * omega - alpha * beta + alpha * alpha;
    const double swing = omega * beta * fc + k * fs;
    const double n = swing - omega * beta * slow;
    const double d = (beta - alpha) * (beta - alpha) + omega * omega;
    const double value = b * slow + a * n / d;
    if (gradient.empty())
        return value;

    // The quotient's rule, with the numerator's and the denominator's derivative by each parameter.
    const auto share = [&](double dn, double dd) { return a * (dn * d - n * dd) / (d * d); };
    const double dnAlpha = -T * swing + (2 * alpha - beta) * fs;
    const double dnBeta = omega * fc - alpha * fs - omega * slow + omega * beta * T * slow;
    const double dnOmega = beta * fc - omega * beta * T * fs + 2 * omega * fs + k * T * fc - beta * slow;
    const double dnT = -alpha * swing + omega * (k * fc - omega * beta * fs) + omega * beta * beta * slow;
    gradient[0] = n / d;
    gradient[1] = slow;
    gradient[2] = share(dnAlpha, -2 * (beta - alpha));
    gradient[3] = share(dnBeta, 2 * (beta - alpha)) - b * T * slow;
    gradient[4] = share(dnOmega, 2 * omega);
    gradient[5] = -(-b * beta * slow + a * dnT / d);
    return value;
}

} // namespace

double BounceResponse(std::span<const double> p, double t, std::span<double> gradient)
{
    const double T = t - p[5];
    const double fast = std::exp(-p[2] * T);
    return Bounce(p, T, fast * std::cos(p[4] * T), fast * std::sin(p[4] * T), std::exp(-p[3] * T), gradient);
}

void BounceResponseWindow(std::span<const double> p, double first, double step, std::span<double> values,
                          std::span<double> jacobian)
{
    // The value and each derivative are sums of the same six terms, e^(-alpha T) cos(omega T) and e^(-alpha T)
    // sin(omega T), e^(-beta T), and each of those times T, each with a weight that holds over the whole window: the
    // quotients are taken once, not once a sample.
    const double a = p[0], b = p[1], alpha = p[2], beta = p[3], omega = p[4];
    const double ob = omega * beta;
    const double k = omega * omega - alpha * beta + alpha * alpha;
    const double d = (beta - alpha) * (beta - alpha) + omega * omega;
    const double ad = a / d;
    enum Term { Cos, Sin, Slow, TCos, TSin, TSlow, kTerms };
    using Weights = std::array<double, kTerms>;
    // n = ob cos + k sin - ob slow, the numerator of the swing's share, and a / d^2 times a derivative of d.
    const Weights numerator{ob, k, -ob, 0, 0, 0};
    const auto share = [&](const Weights& dn, double dd) {
        Weights w;
        for (int t = 0; t < kTerms; ++t)
            w[t] = ad * dn[t] - ad * dd / d * numerator[t];
        return w;
    };
    Weights value;
    for (int t = 0; t < kTerms; ++t)
        value[t] = ad * numerator[t];
    value[Slow] += b;
    std::array<Weights, 6> gradient{};
    for (int t = 0; t < kTerms; ++t)
        gradient[0][t] = numerator[t] / d;
    gradient[1][Slow] = 1;
    gradient[2] = share({0, 2 * alpha - beta, 0, -ob, -k, 0}, -2 * (beta - alpha));
    gradient[3] = share({omega, -alpha, -omega, 0, 0, ob}, 2 * (beta - alpha));
    gradient[3][TSlow] -= b;
    gradient[4] = share({beta, 2 * omega, -beta, k, -ob, 0}, 2 * omega);
    const Weights dnT{-alpha * ob + omega * k, -alpha * k - omega * ob, omega * beta * beta, 0, 0, 0};
    for (int t = 0; t < kTerms; ++t)
        gradient[5][t] = -ad * dnT[t];
    gradient[5][Slow] += b * beta;

    // The decaying swing and step move on by the same factors from one sample to the next.
    const double T0 = first - p[5];
    std::complex<double> swing = std::exp(std::complex<double>(-alpha * T0, omega * T0));
    const std::complex<double> turn = std::exp(std::complex<double>(-alpha * step, omega * step));
    double slow = std::exp(-beta * T0);
    const double fade = std::exp(-beta * step);
    const bool derivatives = !jacobian.empty();
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double T = T0 + static_cast<double>(i) * step;
        const double fc = swing.real(), fs = swing.imag();
        const Weights terms{fc, fs, slow, T * fc, T * fs, T * slow};
        values[i] = value[Cos] * fc + value[Sin] * fs + value[Slow] * slow;
        if (derivatives) {
            double* row = &jacobian[i * 6];
            for (std::size_t j = 0; j < 6; ++j) {
                double sum = 0;
                for (int t = 0; t < kTerms; ++t)
                    sum += gradient[j][t] * terms[t];
                row[j] = sum;
            }
        }
        swing = {fc * turn.real() - fs * turn.imag(), fc * turn.imag() + fs * turn.real()};
        slow *= fade;
    }
}

double TwoExponentials(std::span<const double> p, double t, std::span<double> gradient)
{
    const double first = std::exp(-p[2] * t), second = std::exp(-p[3] * t);
    if (!gradient.empty()) {
        gradient[0] = first;
        gradient[1] = second;
        gradient[2] = -t * p[0] * first;
        gradient[3] = -t * p[1] * second;
    }
    return p[0] * first + p[1] * second;
}

void TwoExponentialsWindow(std::span<const double> p, double first, double step, std::span<double> values,
                           std::span<double> jacobian)
{
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = TwoExponentials(p, first + static_cast<double>(i) * step,
                                    jacobian.empty() ? std::span<double>() : jacobian.subspan(i * 4, 4));
}
