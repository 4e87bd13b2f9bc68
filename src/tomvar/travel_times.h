#pragma once

#include "tomvar/survey.h"

#include <cmath>

// The column or row of the node at which a source lies.
inline double SourceNode(float position, float h)
{
    return std::trunc(position / h + 0.4999);
}

// First-arrival times from one source to every node, by finite differences: a box grows outward from the source, and
// each of its sides is timed from the row before it. Where a wave turns back into the box, as a head wave does, a strip
// behind the side is timed again. Nothing is allocated after construction.
class TravelTimes {
public:
    explicit TravelTimes(const Grid& grid);

    // The seconds that a wave takes to cross each cell.
    void SetCellTimes(std::span<const float> cellTimes);
    void Compute(Point source);

    float At(int row, int column) const { return m_time[Node(row, column)]; }
    // Extrapolated from the earliest corner of the receiver's cell; nothing when two corners tie for that.
    std::optional<float> AtReceiver(Point receiver) const;

private:
    // Nodes are indexes into grids with a margin of one node all round, where no wave ever arrives.
    int Node(int row, int column) const { return (row + 1) * m_stride + column + 1; }

    float Straight(int node, int from) const;
    float Plane(int node, int diagonal, int sideA, int sideB, int fallback) const;
    float Minimum(int node, int centre, int left, int right) const;
    void SetIfBetter(int node, float time);

    void TimeStartingSquare(Point source, int row, int column);
    void timerow(int first, int count, int along, int inward);
    int Redo(int node, int depth, int inward, int earlier);
    void RedoStrip(int first, int count, int along, int reference);

    Grid m_grid;
    int m_stride;
    std::vector<float> m_cellTime;
    std::vector<float> m_time;
    std::vector<float> m_oldTimes;
};
