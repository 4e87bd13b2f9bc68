// A shot of the largest spread added to the brute stack of a gather window, against NumPy's sum of the same traces
// moved out the same way (NumPy works out where each sample comes from once for all shots, as the velocity stays). The
// streamer moves one group a shot, so each shot adds to the 527 midpoints behind the newest, all of which are already
// in the gather file. The window uses every core; "OneCore" is the same window held to one core, as NumPy runs.

#include "bench/support/yardstick.h"
#include "display/display_windows.h"
#include "display/framework/display_frame.h"
#include "display/gather/gather_window.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "model/record/data_element_pool.h"
#include "network/acquisition/delivery/window_mailboxes.h"
#include "support/harness/test_home.h"
#include "support/records/test_records.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <random>

namespace {

constexpr int kChannels = 1056, kSamples = 16384, kIntervalNs = 1'000'000;
constexpr float kGroupSpacing = 12.5f, kVelocity = 2000;

// The best of 5 shots added by a window opened now, so that its thread and pools take the caller's cores.
double BruteStackSeconds(benchmark::State& state)
{
    CInitInfo config;
    config.m_nNumChannels = kChannels;
    LiveParams params;
    CParams& p = params.Live();
    p.m_LogFileName = (TestHome() / "Line1.0001.log").string();
    p.m_nGatherWindow = 1;
    p.m_GatherWindowNdx = {0, 1, 2};
    p.m_iGatherFileOverwrite = 1;
    p.m_SurveyType = SurveyType::Marine;
    p.m_bGatherBruteStack[0] = true;
    p.m_MarineGeometry.groupSpacing = kGroupSpacing;
    p.m_MarineGeometry.shotInterval = kGroupSpacing;
    params.Publish();
    DataElementPool pool;
    Require(pool.CreateElements(2, kSamples, kChannels), "the pool");
    WindowMailboxes notices;
    DisplayWindows windows{config, params, pool, notices};
    QMdiArea area;
    area.resize(900, 600);
    area.show();
    QMdiSubWindow* frame = windows.CreateFrame(WindowKind::Gather1, area);
    auto& window = dynamic_cast<GatherWindow&>(*dynamic_cast<DisplayFrame&>(*frame).Window());

    std::mt19937 random(1);
    std::normal_distribution<float> noise(0, 1e4);
    const auto record = MakeTestRecord(kChannels, kSamples, kIntervalNs, [&](int, int) { return noise(random); });
    record->m_fBaseInterval = kGroupSpacing;
    record->m_VelocityFunction = {{{0, kVelocity}, {0, 0}}};
    // The shot's copy into the pool is not the window's work, and is left out of its time.
    const auto shoot = [&](const CSeisData& shot, int fileNumber) {
        const int element = fileNumber % 2;
        if (!shot.CopyTo(pool.At(element)))
            state.SkipWithError("the shot did not fit the pool");
        const double seconds = BestSeconds(
            [&] {
                if (!notices.Send(WindowKind::Gather1, pool, element, fileNumber))
                    state.SkipWithError("the shot did not reach the window");
            },
            1);
        return seconds;
    };
    // Shots of one trace fill the gather's midpoints without stacking anything.
    const auto single = MakeTestRecord(1, kSamples, kIntervalNs, [&](int, int) { return noise(random); });
    single->m_VelocityFunction = record->m_VelocityFunction;
    int fileNumber = 0;
    while (window.TraceCount() < kChannels / 2 && !state.error_occurred())
        shoot(*single, ++fileNumber);

    double ours = 1e9;
    for (int run = 0; run < 5; ++run)
        ours = std::min(ours, shoot(*record, ++fileNumber));
    windows.DestroyFrames();
    return ours;
}

double NumPySeconds()
{
    return PythonSeconds("bench/gather/numpy_brute_stack.py",
                         {std::to_string(kChannels), std::to_string(kSamples), std::to_string(kGroupSpacing),
                          std::to_string(kVelocity)});
}

} // namespace

COMPARISON(BruteStackOfAShot)
{
    const double ours = BruteStackSeconds(state);
    ReportRatio(state, "NumPy sum on one thread; " + OursOnAllCores(), ours, NumPySeconds());
}

COMPARISON(BruteStackOfAShotOneCore)
{
    const double ours = [&] {
        const OneCore one;
        return BruteStackSeconds(state);
    }();
    ReportRatio(state, "NumPy sum on one thread; ours on one core, the same", ours, NumPySeconds());
}
