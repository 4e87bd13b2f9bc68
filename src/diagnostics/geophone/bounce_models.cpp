#include "diagnostics/geophone/bounce_models.h"

#include <cmath>

double BounceResponse(std::span<const double> p, double t, std::span<double> gradient)
{
    const double a = p[0], b = p[1], alpha = p[2], beta = p[3], omega = p[4];
    const double T = t - p[5];
    const double fast = std::exp(-alpha * T), slow = std::exp(-beta * T);
    const double c = std::cos(omega * T), s = std::sin(omega * T);
    const double k = omega * omega - alpha * beta + alpha * alpha;
    const double n = fast * (omega * beta * c + k * s) - omega * beta * slow;
    const double d = (beta - alpha) * (beta - alpha) + omega * omega;
    const double value = b * slow + a * n / d;
    if (gradient.empty())
        return value;

    // The quotient's rule, with the numerator's and the denominator's derivative by each parameter.
    const auto share = [&](double dn, double dd) { return a * (dn * d - n * dd) / (d * d); };
    const double dnAlpha = -T * fast * (omega * beta * c + k * s) + fast * (2 * alpha - beta) * s;
    const double dnBeta = fast * (omega * c - alpha * s) - omega * slow + omega * beta * T * slow;
    const double dnOmega = fast * (beta * c - omega * beta * T * s + 2 * omega * s + k * T * c) - beta * slow;
    const double dnT = -alpha * fast * (omega * beta * c + k * s) + fast * omega * (k * c - omega * beta * s) +
                       omega * beta * beta * slow;
    gradient[0] = n / d;
    gradient[1] = slow;
    gradient[2] = share(dnAlpha, -2 * (beta - alpha));
    gradient[3] = share(dnBeta, 2 * (beta - alpha)) - b * T * slow;
    gradient[4] = share(dnOmega, 2 * omega);
    gradient[5] = -(-b * beta * slow + a * dnT / d);
    return value;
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
