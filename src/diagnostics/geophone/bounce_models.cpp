#include "diagnostics/geophone/bounce_models.h"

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
    // The decaying swing and step move on by the same factors from one sample to the next.
    const double T0 = first - p[5];
    std::complex<double> swing = std::exp(std::complex<double>(-p[2] * T0, p[4] * T0));
    const std::complex<double> turn = std::exp(std::complex<double>(-p[2] * step, p[4] * step));
    double slow = std::exp(-p[3] * T0);
    const double fade = std::exp(-p[3] * step);
    const std::size_t n = 6;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double T = T0 + static_cast<double>(i) * step;
        values[i] = Bounce(p, T, swing.real(), swing.imag(), slow,
                           jacobian.empty() ? std::span<double>() : jacobian.subspan(i * n, n));
        swing *= turn;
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
