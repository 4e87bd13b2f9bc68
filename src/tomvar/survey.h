#pragma once

#include <optional>
#include <span>
#include <vector>

struct Point {
    float x = 0;
    float z = 0;
};

// Square cells of size h in nx columns and nz rows, stored row by row from the top.
struct Grid {
    int nx = 0;
    int nz = 0;
    float h = 0;

    int Cells() const { return nx * nz; }
    int Index(int row, int column) const { return row * nx + column; }
};

// One receiver position as seen from one source.
struct Pick {
    Point position;
    float time = 0; // seconds
    float surveyX = 0;
};

// Its picks follow one another in the survey's list.
struct Source {
    Point position;
    int firstPick = 0;
    int pickCount = 0;
};

// What the input files say: positions are the surveyor's, with z an elevation.
struct SurveyInput {
    int units = 0;
    std::optional<Grid> manualGrid;
    std::vector<Source> sources;
    std::vector<Pick> picks;
};

// The survey on its grid: x counts from one cell left of the leftmost point, z down from the highest point.
struct Survey {
    Grid grid;
    std::vector<Source> sources;
    std::vector<Pick> picks;
    float lowestVelocity = 0;
    float highestVelocity = 0;

    // The result files hold the columns that the receivers span.
    int firstColumn = 0;
    int lastColumn = 0;
    Point origin; // the smallest receiver x and the highest elevation

    std::span<const Pick> PicksOf(const Source& source) const
    {
        return std::span(picks).subspan(source.firstPick, source.pickCount);
    }
};

// Throws a Refusal when the points do not fit a usable grid.
Survey LayOutSurvey(SurveyInput input);
