#include "numeric/least_squares.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

double Dot(std::span<const double> a, std::span<const double> b)
{
    return std::inner_product(a.begin(), a.end(), b.begin(), 0.0);
}

bool Refuse(const SolverReport& report, std::string_view text)
{
    if (report)
        report(text);
    return false;
}

bool IsValidPowerList(std::span<const int> powers, std::ptrdiff_t terms, const SolverReport& report)
{
    for (int power : powers) {
        if (std::ranges::count(powers, power) > 1)
            return Refuse(report, "Bad LISTA permutation in LFIT-1");
        if (power < 0 || power >= terms)
            return Refuse(report, "Bad LISTA permutation in LFIT-2");
    }
    return true;
}

} // namespace

StraightLine LinearRegression(std::span<const float> values)
{
    if (values.empty())
        return {};
    const auto count = static_cast<double>(values.size());
    const double centre = (count - 1) / 2;
    double sum = 0, moment = 0, spread = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double offset = static_cast<double>(i) - centre;
        sum += values[i];
        moment += offset * values[i];
        spread += offset * offset;
    }
    const double slope = spread > 0 ? moment / spread : 0;
    return {static_cast<float>(slope), static_cast<float>(sum / count - centre * slope)};
}

std::optional<std::array<double, 2>> Solve2x2LeastSquares(std::span<const double> p, std::span<const double> q,
                                                          std::span<const double> y)
{
    constexpr double kSingular = 1e-10;
    const double pp = Dot(p, p), qq = Dot(q, q), pq = Dot(p, q), yp = Dot(y, p), yq = Dot(y, q);
    const double determinant = pp * qq - pq * pq;
    if (!(std::abs(determinant) >= kSingular))
        return std::nullopt;
    return std::array{(qq * yp - yq * pq) / determinant, (yq * pp - pq * yp) / determinant};
}

bool GaussJordan(std::span<double> matrix, std::span<double> rightSide, const SolverReport& report)
{
    const std::size_t n = rightSide.size();
    const auto row = [&](std::size_t index) { return matrix.subspan(index * n, n); };
    std::vector<std::size_t> open(n); // the rows, and the columns, that have no pivot yet
    std::iota(open.begin(), open.end(), 0);

    while (!open.empty()) {
        std::size_t pivotRow = open.front(), column = open.front();
        for (std::size_t r : open) {
            for (std::size_t c : open) {
                if (std::abs(row(r)[c]) > std::abs(row(pivotRow)[column])) {
                    pivotRow = r;
                    column = c;
                }
            }
        }
        const double pivot = row(pivotRow)[column];
        if (!std::isfinite(pivot))
            return Refuse(report, "GAUSSJ: Singular Matrix-1");
        if (pivot == 0)
            return Refuse(report, "GAUSSJ: Singular Matrix-2");

        // With the pivot on the diagonal, the unknowns end up in their own order.
        if (pivotRow != column) {
            std::ranges::swap_ranges(row(pivotRow), row(column));
            std::swap(rightSide[pivotRow], rightSide[column]);
        }
        std::erase(open, column);
        for (double& value : row(column))
            value /= pivot;
        rightSide[column] /= pivot;
        for (std::size_t r = 0; r < n; ++r) {
            const double factor = r == column ? 0 : row(r)[column];
            for (std::size_t c = 0; c < n; ++c)
                row(r)[c] -= factor * row(column)[c];
            rightSide[r] -= factor * rightSide[column];
        }
    }
    return true;
}

std::optional<double> PolynomialLeastSquares(std::span<const double> x, std::span<const double> y,
                                             std::span<double> coefficients, std::span<const int> fitted,
                                             const SolverReport& report)
{
    if (!IsValidPowerList(fitted, std::ssize(coefficients), report))
        return std::nullopt;
    std::vector<double> held(coefficients.begin(), coefficients.end());
    for (int power : fitted)
        held[power] = 0;

    const std::size_t n = fitted.size();
    std::vector<double> normal(n * n), solution(n);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double rest = y[i] - EvaluatePolynomial(held, x[i]);
        for (std::size_t j = 0; j < n; ++j) {
            solution[j] += rest * std::pow(x[i], fitted[j]);
            for (std::size_t k = 0; k < n; ++k)
                normal[j * n + k] += std::pow(x[i], fitted[j] + fitted[k]);
        }
    }
    if (!GaussJordan(normal, solution, report))
        return std::nullopt;

    for (std::size_t j = 0; j < n; ++j)
        coefficients[fitted[j]] = solution[j];
    double chiSquare = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        chiSquare += std::pow(y[i] - EvaluatePolynomial(coefficients, x[i]), 2);
    return chiSquare;
}

double EvaluatePolynomial(std::span<const double> coefficients, double x)
{
    return std::accumulate(coefficients.rbegin(), coefficients.rend(), 0.0,
                           [x](double value, double coefficient) { return value * x + coefficient; });
}
