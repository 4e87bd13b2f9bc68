#pragma once

#include "pelmor/graphs/graph.h"

// Observed picks against calculated times. A record is the source's number, the number of values that follow, and for
// each pick its position, observed time and calculated time.
class SeismoModelGraph : public Graph {
public:
    using Graph::Graph;

    static bool IsSound(Record record);

    QString Info() const override;
    // Every source up to the current one, or that one alone.
    void SetAllSources(bool all);

private:
    struct Pick {
        double position;
        double observed;
        double calculated;
    };

    void Update() override;
    Limits Extent() const override { return m_extent; }
    void drawGraph(QPainter& painter) override;
    void DrawClickInfo(QPainter& painter, QPoint pixel) override;

    int FirstShown() const { return m_allSources ? 0 : m_loader.Current(); }
    Pick PickAt(int record, int column) const;
    std::vector<Pick> Picks(int record) const;
    void SetMinMax(int record);
    void DrawPickSet(QPainter& painter, int record) const;

    Limits m_extent;
    bool m_allSources = false;
};
