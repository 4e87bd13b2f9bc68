#pragma once

#include "pelmor/graphs/color_map.h"
#include "pelmor/graphs/graph.h"

struct ValueRange {
    double low = 0;
    double high = 0;
};

struct CellGraphSettings {
    bool useColor = true;
    bool drawLines = false;
    int density = 0; // 0 for every colour; 1 to 8 for 257, 129 ... 3 layers
    std::optional<ValueRange> fixedRange;

    // The colour steps in one layer.
    int CMapDiv() const { return density == 0 ? 1 : std::max(ColorMap(useColor).length() >> (9 - density), 1); }
};

// Velocities or hit counts as a grid of coloured cells. A record is its number, the rows, the cells per row, the cells,
// and a1 b1 a2 b2, which place them: x = a1 * column + b1, y = a2 * row + b2.
class CellGraph : public Graph {
public:
    using Graph::Graph;

    static bool IsSound(Record record);

    QString Info() const override;
    void SetSettings(const CellGraphSettings& settings);
    ColorMap Colors() const { return ColorMap(m_settings.useColor); }
    // The values at the two ends of the colour scale.
    ValueRange Range() const { return m_range; }
    // What the cells hold, such as "Velocity".
    QString Description() const;

private:
    void Update() override;
    Limits Extent() const override { return {-1, double(m_columns), double(m_rows), 0}; }
    void drawGraph(QPainter& painter) override;
    void DrawClickInfo(QPainter& painter, QPoint pixel) override;

    QPointF Position(double column, double row) const;
    double Value(int row, int column) const;
    int ColorIndex(int row, int column) const;
    QColor CellColor(int row, int column) const;
    void DrawBandLines(QPainter& painter) const;

    CellGraphSettings m_settings;
    Record m_record;
    int m_rows = 0;
    int m_columns = 0;
    ValueRange m_range;
};
