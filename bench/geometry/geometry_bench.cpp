#include "bench/support/yardstick.h"
#include "geometry/velocity/velocity_gather.h"
#include "geometry/velocity/velocity_plot.h"
#include "support/records/test_records.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <random>

namespace {

constexpr int kChannels = 1056, kSamples = 16384, kIntervalNs = 1'000'000;
constexpr VelocityRange kRange{1500, 2500, 10};

std::unique_ptr<CSeisData> NoisyShot(int channels)
{
    std::mt19937 random(1);
    std::normal_distribution<float> noise(0, 1e4);
    auto shot = MakeTestRecord(channels, kSamples, kIntervalNs, [&](int, int) { return noise(random); });
    shot->m_fBaseInterval = 2;
    return shot;
}

// The best of 2 gathers, as the yardstick takes.
constexpr int kRuns = 2;

double GatherSeconds()
{
    const auto shot = NoisyShot(kChannels);
    CSeisData gather;
    Require(gather.CopyAllChannelsFrom(*shot, kRange.TraceCount()), "the gather");
    return BestSeconds([&] { ComputeConstantVelocityStacks(*shot, gather, kRange, {.taperMs = 5}); }, kRuns);
}

// NumPy's gather takes many seconds, so both figures share one measurement of it.
double NumPySeconds()
{
    static const double seconds =
        PythonSeconds("bench/geometry/numpy_stack.py", {std::to_string(kChannels), std::to_string(kSamples),
                                                        std::to_string(kRange.TraceCount()), std::to_string(kRuns)});
    return seconds;
}

} // namespace

// The 101 trial velocities of a velocity analysis of the largest shot, on up to 8 cores; "OneCore" on one, as NumPy
// runs.
COMPARISON(Gather101)
{
    ReportRatio(state, "NumPy stack on one thread; " + OursOnAllCores(kMostVelocityWorkers), GatherSeconds(),
                NumPySeconds());
}

COMPARISON(Gather101OneCore)
{
    const double ours = [] {
        const OneCore one;
        return GatherSeconds();
    }();
    ReportRatio(state, "NumPy stack on one thread; ours on one core, the same", ours, NumPySeconds());
}

// A step of a drag of a point of the velocity function against a repaint of the same picture.
COMPARISON(DragStep)
{
    const auto shot = NoisyShot(48);
    CSeisData gather;
    Require(gather.CopyAllChannelsFrom(*shot, kRange.TraceCount()), "the gather");
    gather.m_VelocityFunction = {{{1, 1800}, {5, 2200}, {0, 0}}};
    CVelocityPlot plot;
    plot.resize(1000, 700);
    plot.SetPlotSources({.shot = shot.get(),
                         .gather = &gather,
                         .range = [] { return kRange; },
                         .moveout = [] { return NmoSettings{}; },
                         .settings = {.startTime = 0, .endTime = 100, .startVelocity = 1500, .velocityIncrement = 10}});
    // The plot paints into a picture of the screen's kind, as it would on the screen.
    QImage screen(plot.size(), QImage::Format_RGB32);
    plot.render(&screen);
    const QPoint from = plot.Renderer().PointPositions()[0];
    QMouseEvent press(QEvent::MouseButtonPress, from, plot.mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&plot, &press);
    int step = 0;
    const double drag = BestSeconds([&] {
        for (int repeat = 0; repeat < 50; ++repeat) {
            ++step;
            const QPoint to = from + QPoint(step % 20, step % 30);
            QMouseEvent move(QEvent::MouseMove, to, plot.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
            QCoreApplication::sendEvent(&plot, &move);
            plot.render(&screen);
        }
    });
    const double repaint = BestSeconds([&] {
        for (int repeat = 0; repeat < 50; ++repeat)
            plot.render(&screen);
    });
    if (gather.m_VelocityFunction[0] == (VelocityPoint{1, 1800}))
        state.SkipWithError("the point did not move");
    ReportRatio(state, "a repaint", drag, repaint);
}
