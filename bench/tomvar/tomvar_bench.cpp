#include "bench/support/yardstick.h"
#include "tomvar/annealing.h"
#include "tomvar/travel_times.h"

#include <cstdio>

namespace {

double FastMarchingSeconds()
{
    return PythonSeconds("bench/tomvar/fast_marching.py");
}

} // namespace

COMPARISON(TravelTimeField)
{
    constexpr Grid kGrid{100, 31, 1};
    std::vector<float> cellTimes(kGrid.Cells(), 1 / 2000.0f);
    std::fill_n(cellTimes.begin(), 5 * kGrid.nx, 1 / 500.0f);
    TravelTimes times(kGrid);
    const auto field = [&] {
        times.SetCellTimes(cellTimes);
        times.Compute({1, 0});
    };
    const double ours = [&] {
        const OneCore one;
        return BestSeconds(field, 200);
    }();
    ReportRatio(state, "scikit-fmm; one thread each, on the same core", ours, FastMarchingSeconds());
}

// Seven sources along 48 receivers 2 m apart, over 5 m of 500 m/s on 2000 m/s.
COMPARISON(InversionOf7By48Picks)
{
    SurveyInput input{.units = 2};
    for (int source = 0; source < 7; ++source) {
        const float sourceX = 16.0f * source - 1;
        input.sources.push_back({{sourceX, 0}, 48 * source, 48});
        for (int receiver = 0; receiver < 48; ++receiver) {
            const float x = 2.0f * receiver, offset = std::abs(x - sourceX);
            input.picks.push_back({{x, 0}, std::min(offset / 500, offset / 2000 + 0.019365f), x});
        }
    }
    const Survey survey = LayOutSurvey(input);
    // No other program does this inversion, and its time is no multiple of one field's: the figure is its time alone.
    const double seconds = BestSeconds([&] { Invert(survey); }, 1);
    std::printf("inversion of 7 shots of 48 picks: %.2f s on one thread\n", seconds);
    ReportSeconds(state, "its time alone, on one thread: no yardstick does the same work", seconds);
}
