#pragma once

// The two shapes a channel's answer takes after the drive lets go, at a time t in samples from the onset, with their
// exact derivatives by each parameter.

#include <span>

// A connected geophone: its swing A e^(-alpha T) sin(omega T), T = t - ts, and the line's step B e^(-beta T), both seen
// through the board's coupling high-pass of rate beta. Parameters A, B, alpha, beta, omega, ts.
double BounceResponse(std::span<const double> p, double t, std::span<double> gradient = {});

// Both over a whole window of samples at first + i * step: the values, and, when `jacobian` is not empty, each
// sample's derivatives by the parameters, one row after the other. Faster than sample by sample.
void BounceResponseWindow(std::span<const double> p, double first, double step, std::span<double> values,
                          std::span<double> jacobian);
void TwoExponentialsWindow(std::span<const double> p, double first, double step, std::span<double> values,
                           std::span<double> jacobian);

// An open line: two discharges, A1 e^(-a1 t) + A2 e^(-a2 t). Parameters A1, A2, a1, a2.
double TwoExponentials(std::span<const double> p, double t, std::span<double> gradient = {});
