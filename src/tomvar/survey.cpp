#include "tomvar/survey.h"

#include "tomvar/failure.h"
#include "tomvar/travel_times.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kFewestAutomaticRows = 8;
constexpr float kDepthPerOffset = 0.33f;
// Far more than could be annealed in a day; it keeps a slip in the input from taking all memory.
constexpr float kMostCells = 1'000'000;

constexpr const char* kTooManyCells = "\n *** The grid has too many cells: Check tomvarinput and the positions ***\n\n";

void SetVelocityBounds(Survey& survey, int units)
{
    constexpr std::pair<float, float> kBounds[] = {{300, 25000}, {200, 25000}, {100, 7900}, {0.1f, 7.9f}};
    std::tie(survey.lowestVelocity, survey.highestVelocity) = kBounds[units >= 1 && units <= 3 ? units : 0];
}

template <class Visit>
void ForEachPoint(Survey& survey, Visit visit)
{
    for (Source& source : survey.sources)
        visit(source.position);
    for (Pick& pick : survey.picks)
        visit(pick.position);
}

// The mean distance along the line between neighbours in the lists that it is given.
class Spacing {
public:
    template <class Station>
    void Add(std::span<const Station> stations)
    {
        for (std::size_t i = 1; i < stations.size(); ++i, ++m_count)
            m_sum += std::abs(stations[i].position.x - stations[i - 1].position.x);
    }

    float Mean() const { return m_count ? m_sum / static_cast<float>(m_count) : 0; }

private:
    float m_sum = 0;
    int m_count = 0;
};

// From the leftmost point to the rightmost that takes part in a pick.
float Span(const Survey& survey)
{
    float span = 0;
    for (const Source& source : survey.sources)
        for (const Pick& pick : survey.PicksOf(source))
            span = std::max({span, source.position.x, pick.position.x});
    return span;
}

float AutomaticCellSize(const Survey& survey)
{
    Spacing sources, receivers;
    sources.Add<Source>(survey.sources);
    for (const Source& source : survey.sources)
        receivers.Add(survey.PicksOf(source));

    const float smaller = std::min(sources.Mean(), receivers.Mean());
    const float larger = std::max(sources.Mean(), receivers.Mean());
    return (smaller != 0 ? smaller : larger != 0 ? larger : Span(survey) / 15) / 2;
}

Grid AutomaticGrid(const Survey& survey)
{
    float offset = 0, relief = 0;
    for (const Source& source : survey.sources) {
        relief = std::max(relief, source.position.z);
        for (const Pick& pick : survey.PicksOf(source)) {
            offset = std::max(offset, std::abs(source.position.x - pick.position.x));
            relief = std::max(relief, pick.position.z);
        }
    }

    const float h = AutomaticCellSize(survey);
    const auto roundsUp = [](float cells) { return cells - std::trunc(cells) > 0.5f; };
    const float spanCells = Span(survey) / h, offsetCells = offset / h;
    const float columns = std::trunc(spanCells) + (roundsUp(spanCells) ? 4 : 3);
    // Short offsets on steep ground would leave the lowest point without a row beneath it.
    const float rows =
        std::max(std::trunc((offsetCells + (roundsUp(offsetCells) ? 1 : 0)) * kDepthPerOffset) + std::trunc(relief / h),
                 std::trunc(relief / h) + 2);
    if (!(columns <= kMostCells && rows <= kMostCells))
        throw Refusal(kTooManyCells);
    return {static_cast<int>(columns), std::max(static_cast<int>(rows), kFewestAutomaticRows), h};
}

void RefuseUnlessInside(const char* kind, std::size_t index, bool columnFits, bool rowFits)
{
    if (!columnFits || !rowFits)
        throw Refusal(fmt::sprintf("%s number %d close to edge of model: Increase %s and restart TOMVAR\n", kind,
                                   index + 1, columnFits ? "nz" : "nx"));
}

// A receiver needs the four corners of its cell, a source only its node.
void CheckPointsAreInside(const Survey& survey)
{
    const auto [nx, nz, h] = survey.grid;
    for (std::size_t i = 0; i < survey.picks.size(); ++i) {
        const Point at = survey.picks[i].position;
        RefuseUnlessInside("Receiver", i, at.x / h < static_cast<float>(nx - 1), at.z / h < static_cast<float>(nz - 1));
    }
    for (std::size_t i = 0; i < survey.sources.size(); ++i) {
        const Point at = survey.sources[i].position;
        RefuseUnlessInside("Source", i, SourceNode(at.x, h) < nx, SourceNode(at.z, h) < nz);
    }
}

void ChooseOutputColumns(Survey& survey)
{
    const auto [left, right] = std::ranges::minmax(survey.picks, {}, [](const Pick& pick) { return pick.position.x; });
    survey.firstColumn = static_cast<int>(left.position.x / survey.grid.h);
    survey.lastColumn = std::min(static_cast<int>(right.position.x / survey.grid.h + 1), survey.grid.nx - 1);
    survey.origin.x = left.surveyX;
}

} // namespace

Survey LayOutSurvey(SurveyInput input)
{
    Survey survey{.sources = std::move(input.sources), .picks = std::move(input.picks)};
    SetVelocityBounds(survey, input.units);

    float left = std::numeric_limits<float>::max(), top = std::numeric_limits<float>::lowest();
    ForEachPoint(survey, [&](const Point& point) {
        left = std::min(left, point.x);
        top = std::max(top, point.z);
    });
    ForEachPoint(survey, [&](Point& point) { point = {point.x - left, top - point.z}; });
    survey.origin.z = top;
    if (Span(survey) == 0)
        throw Refusal("\n *** All sources and receivers have the same x: Check the positions ***\n\n");

    survey.grid = input.manualGrid ? *input.manualGrid : AutomaticGrid(survey);
    if (static_cast<float>(survey.grid.nx) * static_cast<float>(survey.grid.nz) > kMostCells)
        throw Refusal(kTooManyCells);
    ForEachPoint(survey, [&](Point& point) { point.x += survey.grid.h; });

    CheckPointsAreInside(survey);
    ChooseOutputColumns(survey);
    return survey;
}
