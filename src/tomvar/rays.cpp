#include "tomvar/rays.h"

#include "tomvar/surface.h"
#include "tomvar/travel_times.h"

#include <algorithm>
#include <cmath>

namespace {

struct Cell {
    int column;
    int row;
    bool operator==(const Cell&) const = default;
};

// How much the time falls towards a node and beyond it, along one grid line.
struct Fall {
    float before;
    float after;
};

// At an edge of the grid the missing side gets a slight fall in the direction of the other.
Fall FallAcross(float previous, float here, float next, bool first, bool last)
{
    const auto slight = [](float other) { return other < 0 ? -1e-6f : 1e-6f; };
    const Fall fall{previous - here, here - next};
    return {first ? slight(fall.after) : fall.before, last ? slight(fall.before) : fall.after};
}

// Between two grid lines. In a trough or on a ridge of the time field the two sides disagree.
float FallBetween(Fall near, Fall far, float fraction, float whenSidesDisagree)
{
    const float before = (1 - fraction) * near.before + fraction * far.before;
    const float after = (1 - fraction) * near.after + fraction * far.after;
    return (before < 0 && after > 0) || (before > 0 && after < 0) ? whenSidesDisagree : (before + after) / 2;
}

// Follows a time field downhill. Positions are in nodes, shifted so that truncation gives the nearest one.
class RayTracer {
public:
    RayTracer(const Grid& grid, const TravelTimes& times, std::span<const float> cellTimes, Point source)
        : m_grid(grid), m_times(times), m_cellTimes(cellTimes), m_source(CellAt(InNodes(source)))
    {}

    std::vector<Cell> Trace(Point receiver) const
    {
        const std::size_t longest = std::min(m_grid.nx, m_grid.nz) + 2 * std::max(m_grid.nx, m_grid.nz) - 2;
        std::vector<Cell> ray;
        for (Point at = InNodes(receiver); ray.size() < longest;) {
            Point next = Step(at);
            ray.push_back(CellCrossed(at, next));

            const Cell cell = CellAt(next);
            if (std::abs(cell.column - m_source.column) <= 1 && std::abs(cell.row - m_source.row) <= 1) {
                ray.push_back(cell);
                if (cell.column != m_source.column && cell.row != m_source.row)
                    ray.push_back(m_source);
                break;
            }
            // A ray that swings between two cells is pushed up and towards the source.
            if (ray.size() >= 2 && ray[ray.size() - 2] == cell)
                next =
                    Inside({next.x + static_cast<float>(std::clamp(m_source.column - cell.column, -1, 1)), next.z - 1});
            at = next;
        }
        return ray;
    }

private:
    Point InNodes(Point point) const
    {
        const float perLength = 1 / m_grid.h;
        return {static_cast<float>(point.x * perLength + 0.499), static_cast<float>(point.z * perLength + 0.499)};
    }

    Point Inside(Point at) const
    {
        return {std::clamp(at.x, 0.0f, static_cast<float>(m_grid.nx - 1)),
                std::clamp(at.z, 0.0f, static_cast<float>(m_grid.nz - 1))};
    }

    Cell CellAt(Point at) const { return {static_cast<int>(Inside(at).x), static_cast<int>(Inside(at).z)}; }

    double Direction(Point at) const
    {
        const Cell cell = CellAt(at);
        const int left = std::max(cell.column - 1, 0), right = std::min(cell.column + 1, m_grid.nx - 1);
        const int up = std::max(cell.row - 1, 0), down = std::min(cell.row + 1, m_grid.nz - 1);
        const auto inColumn = [&](int column) {
            return FallAcross(m_times.At(up, column), m_times.At(cell.row, column), m_times.At(down, column),
                              up == cell.row, down == cell.row);
        };
        const auto inRow = [&](int row) {
            return FallAcross(m_times.At(row, left), m_times.At(row, cell.column), m_times.At(row, right),
                              left == cell.column, right == cell.column);
        };
        const double z = FallBetween(inColumn(cell.column), inColumn(right), at.x - static_cast<float>(cell.column), 0);
        const double x = FallBetween(inRow(cell.row), inRow(down), at.z - static_cast<float>(cell.row), 1e-10f);
        const double direction = std::atan2(z, x);
        return std::isnan(direction) ? 0 : direction;
    }

    // One node's length, or as much more as it takes to leave the cell.
    Point Step(Point at) const
    {
        const double direction = Direction(at);
        const auto advance = [&](Point from, double length) {
            return Point{static_cast<float>(from.x + length * std::cos(direction)),
                         static_cast<float>(from.z + length * std::sin(direction))};
        };
        Point next = advance(at, 1);
        while (std::trunc(next.x) == std::trunc(at.x) && std::trunc(next.z) == std::trunc(at.z))
            next = advance(next, 0.05);
        return Inside(next);
    }

    // A step exactly along a grid line belongs to the faster of the cells beside it.
    Cell CellCrossed(Point from, Point to) const
    {
        const Cell cell = CellAt(from);
        const int left = std::max(cell.column - 1, 0), up = std::max(cell.row - 1, 0);
        const auto isFaster = [&](int row, int column) {
            return m_cellTimes[m_grid.Index(row, column)] < m_cellTimes[m_grid.Index(cell.row, cell.column)];
        };
        return {to.x == from.x && isFaster(cell.row, left) ? left : cell.column,
                to.z == from.z && isFaster(up, cell.column) ? up : cell.row};
    }

    const Grid m_grid;
    const TravelTimes& m_times;
    const std::span<const float> m_cellTimes;
    const Cell m_source;
};

} // namespace

std::vector<std::vector<int>> CountHits(const Survey& survey, std::span<const float> velocity,
                                        std::span<const int> surfaceRows)
{
    const Grid& grid = survey.grid;
    std::vector<float> cellTimes(grid.Cells());
    std::ranges::transform(velocity, cellTimes.begin(), [&](float speed) { return grid.h / speed; });
    TravelTimes times(grid);
    times.SetCellTimes(cellTimes);

    std::vector<std::vector<int>> records;
    std::vector<int> hits(grid.Cells());
    for (const Source& source : survey.sources) {
        times.Compute(source.position);
        const RayTracer tracer(grid, times, cellTimes, source.position);
        for (const Pick& pick : survey.PicksOf(source))
            for (const Cell& cell : tracer.Trace(pick.position))
                ++hits[grid.Index(cell.row, cell.column)];
        ClearAboveSurface(grid, surfaceRows, hits);
        records.push_back(hits);
    }
    return records;
}
