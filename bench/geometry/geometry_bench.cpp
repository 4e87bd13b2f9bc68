#include "bench/support/yardstick.h"
#include "geometry/velocity/velocity_gather.h"
#include "geometry/velocity/velocity_plot.h"
#include "platform/bytes.h"
#include "platform/file.h"
#include "support/harness/test_home.h"
#include "support/records/test_records.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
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
constexpr NmoSettings kMoveout{.taperMs = 5};

// The shot for the yardstick, and the gather that it made of it.
struct YardstickFiles {
    std::filesystem::path shot = TestHome() / "numpy" / "shot.f32";
    std::filesystem::path gather = TestHome() / "numpy" / "gather.f32";
};

// Ours, and the stacks that it made.
double GatherSeconds(std::vector<float>* stacks = nullptr)
{
    const auto shot = NoisyShot(kChannels);
    CSeisData gather;
    Require(gather.CopyAllChannelsFrom(*shot, kRange.TraceCount()), "the gather");
    const double seconds = BestSeconds([&] { ComputeConstantVelocityStacks(*shot, gather, kRange, kMoveout); }, kRuns);
    if (stacks)
        for (int trace = 0; trace < kRange.TraceCount(); ++trace)
            stacks->insert(stacks->end(), gather.TraceBuffer(trace).begin(),
                           gather.TraceBuffer(trace).begin() + kSamples);
    return seconds;
}

// NumPy's gather takes many seconds, so both figures share one measurement of it, of the same shot as ours.
double NumPySeconds()
{
    static const double seconds = [] {
        const YardstickFiles files;
        std::filesystem::create_directories(files.shot.parent_path());
        const auto shot = NoisyShot(kChannels);
        ByteWriter samples;
        for (int trace = 0; trace < kChannels; ++trace)
            samples.WriteArray(std::span<const float>(shot->GetTraceData(trace)));
        Require(WriteWholeFile(files.shot, samples.Data()), "the shot's file");
        return PythonSeconds("bench/geometry/numpy_stack.py",
                             {files.shot.string(), files.gather.string(), std::to_string(kChannels),
                              std::to_string(kSamples), std::to_string(kRange.TraceCount()), std::to_string(kRuns),
                              std::to_string(kMoveout.taperMs)});
    }();
    return seconds;
}

// Whether NumPy's stacks are ours, but for the order in which each sums its channels: every sample within a
// ten-thousandth of the stacks' root mean square. A sample moved from another time, or weighed otherwise, is a share of
// a channel's sample apart, some hundred times that.
bool SameStacks(const std::vector<float>& ours)
{
    const std::optional<Bytes> bytes = ReadWholeFile(YardstickFiles{}.gather);
    if (!bytes || bytes->size() != ours.size() * 4)
        return false;
    std::vector<float> theirs(ours.size());
    ByteReader(*bytes).ReadArray(theirs);
    double squares = 0, furthest = 0;
    for (std::size_t k = 0; k < ours.size(); ++k) {
        squares += double{ours[k]} * ours[k];
        furthest = std::max(furthest, std::abs(double{ours[k]} - theirs[k]));
    }
    const double rms = std::sqrt(squares / static_cast<double>(ours.size()));
    std::printf("NumPy's stacks are at most %.2g of their root mean square from ours\n", furthest / rms);
    return furthest <= 1e-4 * rms;
}

} // namespace

// The 101 trial velocities of a velocity analysis of the largest shot, on up to 8 cores; "OneCore" on one, as NumPy
// runs.
COMPARISON(Gather101)
{
    std::vector<float> stacks;
    const double ours = GatherSeconds(&stacks);
    const double numpy = NumPySeconds();
    if (!SameStacks(stacks))
        state.SkipWithError("NumPy's stacks are not ours");
    ReportRatio(state, "NumPy stack on one thread; " + OursOnAllCores(kMostVelocityWorkers), ours, numpy);
}

COMPARISON(Gather101OneCore)
{
    std::vector<float> stacks;
    const double ours = [&] {
        const OneCore one;
        return GatherSeconds(&stacks);
    }();
    const double numpy = NumPySeconds();
    if (!SameStacks(stacks))
        state.SkipWithError("NumPy's stacks are not ours");
    ReportRatio(state, "NumPy stack on one thread; ours on one core, the same", ours, numpy);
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
