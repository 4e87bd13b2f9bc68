#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

// Receives a solver's complaint, which is meant for the survey log. May be empty.
using SolverReport = std::function<void(std::string_view text)>;

struct StraightLine {
    float slope = 0;
    float intercept = 0;
};

// The line through the points (i, values[i]).
StraightLine LinearRegression(std::span<const float> values);

// The u and v for which u p + v q comes closest to y; nothing when p and q do not tell them apart.
std::optional<std::array<double, 2>> Solve2x2LeastSquares(std::span<const double> p, std::span<const double> q,
                                                          std::span<const double> y);

// Solves by elimination with full pivoting. `matrix` is square and stored by rows, and is used up; `rightSide` becomes
// the solution. False for a singular matrix.
bool GaussJordan(std::span<double> matrix, std::span<double> rightSide, const SolverReport& report = {});

// Fits the coefficients of the powers of x that `fitted` lists; the others keep their values. Returns the sum of the
// squared residuals, or nothing, with the coefficients unchanged, for a bad list or too few distinct points.
std::optional<double> PolynomialLeastSquares(std::span<const double> x, std::span<const double> y,
                                             std::span<double> coefficients, std::span<const int> fitted,
                                             const SolverReport& report = {});

// The coefficients go by rising powers.
double EvaluatePolynomial(std::span<const double> coefficients, double x);
