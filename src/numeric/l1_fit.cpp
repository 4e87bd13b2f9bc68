#include "numeric/l1_fit.h"

#include "numeric/statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

namespace {

using Status = L1Solution::Status;

// A best fit passes exactly through as many points as it has coefficients. This simplex method keeps such a basis of
// points, and for each of them an edge: the change of the coefficients that moves the fit off that point alone. It
// follows the edge along which the sum falls fastest to its lowest place, and the point met there joins the basis.
class L1Solver {
public:
    explicit L1Solver(const L1Problem& problem);
    L1Solution Solve();

private:
    struct Edge {
        std::vector<double> coefficients; // their change for a unit step
        std::vector<double> fit;          // the change of the fit at each point
        std::optional<std::size_t> point; // the basis point, at which `fit` is 1
    };

    void ChooseFirstBasis();
    Status Descend();
    double Pull(const Edge& edge) const;
    bool FollowEdge(Edge& edge, double pull);
    void Pivot(Edge& edge, std::size_t point);

    const L1Problem& m_problem;
    std::vector<double> m_coefficients;
    std::vector<double> m_residuals;
    // +1 or -1 for the side of the fit on which a point counts, also when it lies on it; 0 for a basis point.
    std::vector<double> m_sides;
    std::vector<Edge> m_edges;
    int m_iterations = 0;
};

void AddMultiple(std::vector<double>& to, double factor, const std::vector<double>& values)
{
    for (std::size_t i = 0; i < to.size(); ++i)
        to[i] += factor * values[i];
}

L1Solver::L1Solver(const L1Problem& problem)
    : m_problem(problem), m_coefficients(problem.coefficientCount),
      m_residuals(problem.ordinates.begin(), problem.ordinates.end()), m_sides(m_residuals.size(), 1),
      m_edges(m_coefficients.size())
{
    for (std::size_t j = 0; j < m_edges.size(); ++j) {
        m_edges[j].coefficients.resize(m_edges.size());
        m_edges[j].coefficients[j] = 1;
        for (std::size_t i = 0; i < m_residuals.size(); ++i)
            m_edges[j].fit.push_back(problem.design[i * m_edges.size() + j]);
    }
}

L1Solution L1Solver::Solve()
{
    ChooseFirstBasis();
    L1Solution solution{.status = Descend(), .rank = static_cast<int>(m_edges.size()), .iterations = m_iterations};
    if (solution.status == Status::Unique && solution.rank < m_problem.coefficientCount)
        solution.status = Status::NotUnique;
    solution.coefficients.assign(m_coefficients.begin(), m_coefficients.end());
    solution.residuals.assign(m_residuals.begin(), m_residuals.end());
    solution.sumOfAbsoluteResiduals = static_cast<float>(std::accumulate(
        m_residuals.begin(), m_residuals.end(), 0.0, [](double sum, double r) { return sum + std::abs(r); }));
    return solution;
}

// Elimination. An edge that finds no pivot is dropped, and its coefficient stays 0.
void L1Solver::ChooseFirstBasis()
{
    for (Edge& edge : m_edges) {
        const auto largest = std::ranges::max_element(edge.fit, {}, [](double value) { return std::abs(value); });
        if (largest != edge.fit.end() && std::abs(*largest) > m_problem.pivotTolerance)
            Pivot(edge, largest - edge.fit.begin());
    }
    std::erase_if(m_edges, [](const Edge& edge) { return !edge.point; });
    for (std::size_t i = 0; i < m_sides.size(); ++i) {
        if (m_residuals[i] < 0)
            m_sides[i] = -m_sides[i];
    }
}

Status L1Solver::Descend()
{
    constexpr double kRounding = 1e-9;
    const auto maxIterations = 100 + 20 * std::ssize(m_residuals);
    while (!m_edges.empty()) {
        Edge& edge = *std::ranges::max_element(m_edges, {}, [&](const Edge& e) { return std::abs(Pull(e)); });
        // Leaving the basis point costs 1, so only a stronger pull lowers the sum.
        const double pull = Pull(edge), gain = std::abs(pull) - 1;
        if (gain <= kRounding)
            return gain > -m_problem.pivotTolerance ? Status::NotUnique : Status::Unique;
        if (m_iterations >= maxIterations || !FollowEdge(edge, pull))
            return Status::Failed;
    }
    return Status::NotUnique;
}

// How fast the residuals of the points outside the basis shrink along the edge.
double L1Solver::Pull(const Edge& edge) const
{
    return std::inner_product(m_sides.begin(), m_sides.end(), edge.fit.begin(), 0.0);
}

bool L1Solver::FollowEdge(Edge& edge, double pull)
{
    constexpr double kParallel = 1e-11;
    const double direction = pull > 0 ? 1 : -1, zero = std::pow(m_problem.zeroTolerance, 2);
    std::vector<std::pair<double, std::size_t>> crossings; // the step at which the fit reaches a point
    for (std::size_t i = 0; i < m_sides.size(); ++i) {
        const double approach = direction * m_sides[i] * edge.fit[i];
        if (approach > kParallel)
            crossings.emplace_back(std::max(std::abs(m_residuals[i]), zero) / approach, i);
    }
    std::ranges::sort(crossings);

    double gain = std::abs(pull) - 1;
    for (const auto& [step, point] : crossings) {
        gain -= 2 * std::abs(edge.fit[point]);
        if (gain <= 0) {
            m_sides[*edge.point] = -direction;
            Pivot(edge, point);
            return true;
        }
        m_sides[point] = -m_sides[point];
    }
    return false;
}

// Moves along the edge until the fit passes through the point, which becomes the edge's basis point.
void L1Solver::Pivot(Edge& edge, std::size_t point)
{
    const double pivot = edge.fit[point];
    for (auto* values : {&edge.coefficients, &edge.fit})
        std::ranges::transform(*values, values->begin(), [pivot](double value) { return value / pivot; });
    for (Edge& other : m_edges) {
        const double factor = &other == &edge ? 0 : -other.fit[point];
        AddMultiple(other.coefficients, factor, edge.coefficients);
        AddMultiple(other.fit, factor, edge.fit);
    }
    const double step = m_residuals[point];
    AddMultiple(m_coefficients, step, edge.coefficients);
    AddMultiple(m_residuals, -step, edge.fit);
    edge.point = point;
    m_sides[point] = 0;
    ++m_iterations;
}

bool AllFinite(std::span<const float> values)
{
    return std::ranges::all_of(values, [](float value) { return std::isfinite(value); });
}

} // namespace

L1Solution RunL1Fit(const L1Problem& problem)
{
    const std::size_t columns = std::max(problem.coefficientCount, 0), rows = problem.ordinates.size();
    if (columns == 0 || problem.design.size() != rows * columns || !AllFinite(problem.design) ||
        !AllFinite(problem.ordinates))
        return {.coefficients = std::vector<float>(columns), .residuals = std::vector<float>(rows)};
    return L1Solver(problem).Solve();
}

L1Solution RunL1LineFit(std::span<const float> x, std::span<const float> y)
{
    std::vector<float> design;
    for (float value : x)
        design.insert(design.end(), {value, 1});
    return RunL1Fit({.coefficientCount = 2, .design = design, .ordinates = y});
}

RobustLine RobustLineFit(std::span<const float> x, std::span<const float> y, float cutoff)
{
    L1Solution fit = RunL1LineFit(x, y);
    RobustLine result{.line = {fit.coefficients[0], fit.coefficients[1]},
                      .medianY = Median(y).value,
                      .mad = MedianMagnitude(fit.residuals)};

    // What float rounding leaves of an exact fit is no scale to judge points by; nor is a scale below what the
    // values measure, or identical lines would be told apart by the scatter of their fits.
    const float size = MedianMagnitude(y);
    if (result.mad <= 4 * std::numeric_limits<float>::epsilon() * size)
        result.mad = 0;
    result.tested = fit.status != Status::Failed && result.mad > 0;
    if (result.tested) {
        result.residuals = std::move(fit.residuals);
        result.outliers = FindOutliers(result.residuals, result.mad, cutoff, kRelativePrecision * size);
    }
    return result;
}
