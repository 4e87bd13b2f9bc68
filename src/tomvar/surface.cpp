#include "tomvar/surface.h"

#include "tomvar/failure.h"

#include <algorithm>

namespace {

constexpr int kMostDensifyingPasses = 8;
constexpr float kWidestGap = 2; // cells

// A natural cubic spline through points in the order of x.
class Spline {
public:
    explicit Spline(std::vector<Point> knots) : m_knots(std::move(knots)), m_curvature(m_knots.size())
    {
        const auto slope = [](Point from, Point to) { return (to.z - from.z) / (to.x - from.x); };
        std::vector<float> rest(m_knots.size());
        for (std::size_t i = 1; i + 1 < m_knots.size(); ++i) {
            const Point before = m_knots[i - 1], here = m_knots[i], after = m_knots[i + 1];
            const float share = (here.x - before.x) / (after.x - before.x);
            const float pivot = share * m_curvature[i - 1] + 2;
            m_curvature[i] = (share - 1) / pivot;
            rest[i] =
                (6 * (slope(here, after) - slope(before, here)) / (after.x - before.x) - share * rest[i - 1]) / pivot;
        }
        for (std::size_t i = m_knots.size() - 1; i-- > 0;)
            m_curvature[i] = m_curvature[i] * m_curvature[i + 1] + rest[i];
    }

    float At(float x) const
    {
        const auto inner = std::span(m_knots).subspan(1, m_knots.size() - 2);
        const std::size_t low = std::ranges::upper_bound(inner, x, {}, &Point::x) - inner.begin(), high = low + 1;
        const float width = m_knots[high].x - m_knots[low].x;
        const float a = (m_knots[high].x - x) / width, b = (x - m_knots[low].x) / width;
        return a * m_knots[low].z + b * m_knots[high].z +
               ((a * a * a - a) * m_curvature[low] + (b * b * b - b) * m_curvature[high]) * width * width / 6;
    }

private:
    std::vector<Point> m_knots;
    std::vector<float> m_curvature;
};

// In cells: the sources that share their x with no receiver, then each receiver position once.
std::vector<Point> GroundPoints(const Survey& survey)
{
    std::vector<Point> receivers, points;
    for (const Pick& pick : survey.picks)
        if (std::ranges::none_of(receivers,
                                 [&](Point known) { return known.x == pick.position.x && known.z == pick.position.z; }))
            receivers.push_back(pick.position);
    for (const Source& source : survey.sources)
        if (std::ranges::count(receivers, source.position.x, &Point::x) == 0)
            points.push_back(source.position);
    points.insert(points.end(), receivers.begin(), receivers.end());
    for (Point& point : points)
        point = {point.x / survey.grid.h, point.z / survey.grid.h};
    return points;
}

// Midpoints in the wide gaps keep the spline from swinging there.
std::vector<Point> Densified(std::vector<Point> points, std::size_t room)
{
    for (int pass = 0; pass < kMostDensifyingPasses && 2 * points.size() <= room; ++pass) {
        std::vector<Point> denser;
        for (const Point& point : points) {
            if (!denser.empty() && point.x - denser.back().x > kWidestGap)
                denser.push_back({(denser.back().x + point.x) / 2, (denser.back().z + point.z) / 2});
            denser.push_back(point);
        }
        points = std::move(denser);
    }
    return points;
}

} // namespace

std::vector<int> SurfaceRows(const Survey& survey)
{
    std::vector<int> rows(survey.grid.nx);
    std::vector<Point> points = GroundPoints(survey);
    if (std::ranges::all_of(points, [](Point point) { return point.z == 0; }))
        return rows;

    // Of the points that share an x, the first counts.
    const std::size_t room = 8 * (points.size() + 2);
    std::ranges::stable_sort(points, {}, &Point::x);
    points.erase(std::ranges::unique(points, {}, &Point::x).begin(), points.end());
    if (points.size() < 2)
        throw ComputationError("Run-time error\nProblem in interpolation\n...now exiting ...\n", 1);

    points = Densified(std::move(points), room);
    points.back().x = std::max(points.back().x, static_cast<float>(survey.grid.nx - 1));
    points.front().x = std::min(points.front().x, 0.0f);

    const Spline surface(std::move(points));
    for (int column = 0; column < survey.grid.nx; ++column) {
        const float depth = surface.At(static_cast<float>(column));
        rows[column] = depth > 0 ? static_cast<int>(std::min(depth, static_cast<float>(survey.grid.nz))) : 0;
    }
    return rows;
}
