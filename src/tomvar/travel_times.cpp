#include "tomvar/travel_times.h"

#include "tomvar/failure.h"

#include <algorithm>

namespace {

constexpr float kUntimed = -1;
constexpr float kOutside = 1e15f;
constexpr int kShortestRedo = 2;
// A change of less than this part of a cell time does not keep a strip long.
constexpr double kRedoThreshold = 0.1;

float Square(float value)
{
    return value * value;
}

float AddRoot(float time, float square)
{
    return static_cast<float>(time + std::sqrt(static_cast<double>(square)));
}

} // namespace

TravelTimes::TravelTimes(const Grid& grid)
    : m_grid(grid), m_stride(grid.nx + 2), m_cellTime(m_stride * (grid.nz + 2)), m_time(m_cellTime.size(), kOutside),
      m_oldTimes(std::max(grid.nx, grid.nz))
{}

void TravelTimes::SetCellTimes(std::span<const float> cellTimes)
{
    for (int row = 0; row < m_grid.nz; ++row)
        std::copy_n(&cellTimes[m_grid.Index(row, 0)], m_grid.nx, &m_cellTime[Node(row, 0)]);
}

inline float TravelTimes::Straight(int node, int from) const
{
    return m_time[from] + (m_cellTime[from] + m_cellTime[node]) / 2;
}

// A plane wave across the cell whose other three corners are timed.
inline float TravelTimes::Plane(int node, int diagonal, int sideA, int sideB, int fallback) const
{
    const float mean = (m_cellTime[diagonal] + m_cellTime[sideA] + m_cellTime[sideB] + m_cellTime[node]) / 4;
    const float square = 2 * Square(mean) - Square(m_time[sideB] - m_time[sideA]);
    return square >= 0 ? AddRoot(m_time[diagonal], square) : Straight(node, fallback);
}

// From a node that is earlier than its neighbours on either side.
inline float TravelTimes::Minimum(int node, int centre, int left, int right) const
{
    const float mean = (m_cellTime[centre] + m_cellTime[node]) / 2;
    const float square = Square(mean) - Square((m_time[right] - m_time[left]) / 2);
    return square >= 0 ? AddRoot(m_time[centre], square) : m_time[centre] + mean;
}

inline void TravelTimes::SetIfBetter(int node, float time)
{
    if (time < m_time[node] || m_time[node] < 0)
        m_time[node] = time;
}

void TravelTimes::Compute(Point source)
{
    const auto [nx, nz, h] = m_grid;
    if (SourceNode(source.x, h) >= nx)
        throw ComputationError("Source off grid to the right, try again.\n", -1);
    if (SourceNode(source.z, h) >= nz)
        throw ComputationError("Source off bottom of grid, try again.\n", -1);
    const int column = static_cast<int>(SourceNode(source.x, h)), row = static_cast<int>(SourceNode(source.z, h));

    for (int each = 0; each < nz; ++each)
        std::fill_n(&m_time[Node(each, 0)], nx, kUntimed);
    TimeStartingSquare(source, row, column);

    const int farthest = std::max({column, row, nx - 1 - column, nz - 1 - row});
    for (int radius = 2; radius <= farthest; ++radius) {
        const int top = row - radius, bottom = row + radius, left = column - radius, right = column + radius;
        const int firstColumn = std::max(left + 1, 0), columns = std::min(right, nx) - firstColumn;
        const int firstRow = std::max(top, 0), rows = std::min(bottom + 1, nz) - firstRow;
        if (top >= 0)
            timerow(Node(top, firstColumn), columns, 1, m_stride);
        if (bottom < nz)
            timerow(Node(bottom, firstColumn), columns, 1, -m_stride);
        if (left >= 0)
            timerow(Node(firstRow, left), rows, m_stride, 1);
        if (right < nx)
            timerow(Node(firstRow, right), rows, m_stride, -1);
    }
}

void TravelTimes::TimeStartingSquare(Point source, int sourceRow, int sourceColumn)
{
    const int centre = Node(sourceRow, sourceColumn);
    for (int row = std::max(sourceRow - 1, 0); row <= std::min(sourceRow + 1, m_grid.nz - 1); ++row) {
        for (int column = std::max(sourceColumn - 1, 0); column <= std::min(sourceColumn + 1, m_grid.nx - 1);
             ++column) {
            const double square = Square(static_cast<float>(column) - source.x / m_grid.h) +
                                  Square(static_cast<float>(row) - source.z / m_grid.h);
            const int node = Node(row, column);
            m_time[node] = static_cast<float>((m_cellTime[centre] + m_cellTime[node]) / 2 * std::sqrt(square));
        }
    }
    m_time[centre] = 0;
}

// Times one side of the box. The forward pass takes the nodes that the wave reaches running along the side, the
// backward pass those that it reaches running the other way. A node that comes out earlier than the one behind it
// shows that the wave has turned inward.
void TravelTimes::timerow(int first, int count, int along, int inward)
{
    const float* time = m_time.data();
    const int last = first + (count - 1) * along;

    if (time[first + inward] <= time[first + inward + along])
        m_time[first] = Straight(first, first + inward);

    // The time of the node before is carried from one node to the next rather than read back from the field, which
    // is the chain that the pass waits on.
    int fredo = 0;
    float previous = time[first];
    for (int node = first + along; node <= last; node += along) {
        const int behind = node + inward, before = node - along;
        if (time[behind - along] <= time[behind] || node == last) {
            if (previous < 0 || time[behind] < time[behind - along]) {
                previous = Straight(node, behind);
            } else {
                const float mean =
                    (m_cellTime[behind - along] + m_cellTime[before] + m_cellTime[behind] + m_cellTime[node]) / 4;
                const float square = 2 * Square(mean) - Square(time[behind] - previous);
                previous = square >= 0 ? AddRoot(time[behind - along], square)
                                       : previous + (m_cellTime[before] + m_cellTime[node]) / 2;
                if (fredo == 0 && previous < time[behind])
                    fredo = kShortestRedo;
            }
            m_time[node] = previous;
            if (fredo > 0) {
                fredo = Redo(node, fredo, inward, -along);
                previous = time[node];
            }
        } else if (time[behind + along] < time[behind]) {
            fredo = 0;
            previous = time[node];
        } else {
            previous = m_time[node] = Minimum(node, behind, behind - along, behind + along);
        }
    }

    int bredo = 0;
    for (int node = last - along; node >= first; node -= along) {
        const int behind = node + inward, after = node + along;
        if (time[behind + along] > time[behind])
            continue;
        SetIfBetter(node, Plane(node, behind + along, after, behind, after));
        if (bredo == 0 && time[node] < time[behind])
            bredo = kShortestRedo;
        if (bredo > 0)
            bredo = Redo(node, bredo, inward, along);
    }
}

// Times the strip behind a node again from the strip beside it, and gives the depth for the next node: more while the
// times keep improving, less when they no longer change.
int TravelTimes::Redo(int node, int depth, int inward, int earlier)
{
    const float* time = m_time.data();
    for (int i = 0; i < depth; ++i)
        m_oldTimes[i] = time[node + i * inward];
    RedoStrip(node, depth, inward, earlier);

    const bool bottomSide = inward == -m_stride;
    int next = depth;
    for (int deep = node + depth * inward; !bottomSide && time[deep] != kOutside; deep += inward, ++next) {
        const int beside = deep + earlier, outer = deep - inward;
        if (time[beside - inward] > time[beside])
            break;
        const float better = Plane(deep, beside - inward, beside, outer, outer);
        if (better > time[deep])
            break;
        m_time[deep] = better;
    }
    if (next > depth)
        return next;

    const auto changed = [&](int i) {
        return std::abs(m_oldTimes[i] - time[node + i * inward]) > kRedoThreshold * m_cellTime[node + i * inward];
    };
    while (next > 0 && !changed(next - 1))
        --next;
    return next == 1 ? kShortestRedo : next;
}

void TravelTimes::RedoStrip(int first, int count, int along, int reference)
{
    const float* time = m_time.data();
    SetIfBetter(first, Straight(first, first + reference));
    for (int i = 1; i < count; ++i) {
        const int node = first + i * along, beside = node + reference;
        if (time[beside - along] <= time[beside])
            SetIfBetter(node, Plane(node, beside - along, node - along, beside, node - along));
        else if (time[beside + along] > time[beside])
            SetIfBetter(node, Minimum(node, beside, beside - along, beside + along));
    }
    for (int i = count - 2; i >= 0; --i) {
        const int node = first + i * along, beside = node + reference;
        if (time[beside + along] <= time[beside])
            SetIfBetter(node, Plane(node, beside + along, node + along, beside, beside));
    }
}

std::optional<float> TravelTimes::AtReceiver(Point receiver) const
{
    const float h = m_grid.h;
    const int column = static_cast<int>(receiver.x / h), row = static_cast<int>(receiver.z / h);
    const float fromLeft = receiver.x - static_cast<float>(column) * h,
                fromTop = receiver.z - static_cast<float>(row) * h;

    for (const int down : {0, 1}) {
        for (const int right : {0, 1}) {
            const float corner = At(row + down, column + right);
            const float across = At(row + down, column + 1 - right), vertical = At(row + 1 - down, column + right);
            if (corner < across && corner < vertical && corner < At(row + 1 - down, column + 1 - right))
                return corner + (across - corner) / h * (right ? h - fromLeft : fromLeft) +
                       (vertical - corner) / h * (down ? h - fromTop : fromTop);
        }
    }
    return std::nullopt;
}
