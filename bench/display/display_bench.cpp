// The shot plot against the plain way of drawing the same traces: a QPainter polyline through the least and greatest
// sample of each pixel row. The display AGC, whose time must not grow with its window. And the noise monitor's block of
// every channel, against the time the boards take to send it (its goal is a fifth of that). And the peak memory of
// shots at 1056 channels through every display window, against the shot window alone.

#include "bench/support/yardstick.h"
#include "display/noise_monitor/noise_monitor_plot.h"
#include "display/shot/shot_plot.h"
#include "model/params/params.h"
#include "model/params/records/disp_params.h"
#include "support/records/test_records.h"

#include "display/display_windows.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "model/record/data_element_pool.h"
#include "network/acquisition/delivery/window_mailboxes.h"

#include <QCoreApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <random>
#include <thread>

namespace {

constexpr int kSamples = 16384, kIntervalNs = 1'000'000;
constexpr QSize kPicture(1600, 900);

std::unique_ptr<CSeisData> NoisyShot(int channels)
{
    std::mt19937 random(1);
    std::normal_distribution<float> noise(0, 1e4);
    return MakeTestRecord(channels, kSamples, kIntervalNs, [&](int, int) { return noise(random); });
}

// What a user of QPainter who knows that a trace has more samples than rows writes: each trace in its own column,
// scaled to its peak, its samples reduced to their least and greatest in each of `rows` pixel rows, and those two
// points of every row joined in one polyline of a cosmetic pen.
void DrawMinMaxPolylines(QPainter& painter, const CSeisData& record, int traces, int rows)
{
    const double spacing = kPicture.width() / (traces + 1.0);
    painter.setPen(QPen(Qt::black, 0));
    std::vector<QPoint> line(2 * static_cast<std::size_t>(rows));
    for (int trace = 0; trace < traces; ++trace) {
        const auto samples = record.GetTraceData(trace);
        float peak = 1;
        for (const float value : samples)
            peak = std::max(peak, std::abs(value));
        const double baseline = spacing * (trace + 1), scale = spacing / 2 / peak;
        for (int row = 0; row < rows; ++row) {
            const auto from = samples.begin() + std::int64_t{row} * kSamples / rows;
            const auto to = samples.begin() + std::int64_t{row + 1} * kSamples / rows;
            // One pass of std::min and std::max, the faster way to both.
            float low = *from, high = *from;
            for (auto sample = from + 1; sample < to; ++sample) {
                low = std::min(low, *sample);
                high = std::max(high, *sample);
            }
            const auto at = 2 * static_cast<std::size_t>(row);
            line[at] = QPoint(static_cast<int>(baseline + low * scale), row);
            line[at + 1] = QPoint(static_cast<int>(baseline + high * scale), row);
        }
        painter.drawPolyline(line.data(), static_cast<int>(line.size()));
    }
}

void CompareDrawing(benchmark::State& state)
{
    const auto record = NoisyShot(static_cast<int>(state.range(0)));
    QImage picture(kPicture, QImage::Format_RGB32);

    CPlotShot plot;
    DispParams settings;
    settings.nStyle = CStyle::kWiggle;
    settings.fStartTime = 0;
    settings.fEndTime = static_cast<float>(record->GetRecordLengthSec());
    settings.uiMaxChannel = 2000;
    plot.ApplySettings(settings, kNoAuxChannel, false);
    CSeisData agc;
    CSeisData filter;
    const double ours = BestSeconds([&] {
        plot.MarkChanged(true); // a new shot: the gains are found again
        picture.fill(Qt::white);
        QPainter painter(&picture);
        plot.Draw(painter, picture.rect(), *record, agc, filter, {0, settings.fEndTime}, {});
    });
    // Traces closer than the plot draws them would be a blur, so it leaves the rest out; the yardstick draws as many,
    // over as many rows.
    const int traces = plot.GetLayout().displayed;
    const int rows = plot.GetLayout().axisPixels;
    Require(traces > 0 && rows > 0 && rows < kSamples, "a plot of fewer rows than samples");
    const double polylines = BestSeconds([&] {
        picture.fill(Qt::white);
        QPainter painter(&picture);
        DrawMinMaxPolylines(painter, *record, traces, rows);
    });
    ReportRatio(state,
                fmt::format("QPainter polylines of the least and greatest sample of each of {} rows, {} traces; one "
                            "thread each",
                            rows, traces),
                ours, polylines);
}

long PeakResidentKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::stol(line.substr(6));
    return -1;
}

// The display side of the controller at 1056 channels: its pool, filled, and the windows of the given kinds, fed
// records as the router feeds them. The peak resident megabytes.
double PeakWithWindows(const std::vector<WindowKind>& kinds)
{
    constexpr int kChannels = 1056, kElements = 10, kShots = 4;
    CInitInfo config;
    config.m_nNumChannels = kChannels;
    config.m_bAuxEnable = true;
    LiveParams params;
    CParams& p = params.Live();
    p.m_LogFileName =
        (std::filesystem::temp_directory_path() / ("windows_bench_" + std::to_string(getpid())) / "Line1.0001.log")
            .string();
    std::filesystem::create_directories(std::filesystem::path(p.m_LogFileName).parent_path());
    p.m_nGatherWindow = 3;
    p.m_GatherWindowNdx = {0, 1, 2};
    p.m_iGatherFileOverwrite = 0;
    params.Publish();
    static DataElementPool pool; // one pool for both runs, as the program has
    if (pool.Size() == 0) {
        Require(pool.CreateElements(kElements, kSamples, kChannels), "the pool");
        const auto shot = NoisyShot(kChannels);
        for (int element = 0; element < kElements; ++element)
            Require(shot->CopyTo(pool.At(element)), "the shot's copy");
    }
    WindowMailboxes notices;
    double peak = 0;
    {
        DisplayWindows windows{config, params, pool, notices};
        QMdiArea area;
        area.resize(1600, 900);
        area.show();
        for (const WindowKind kind : kinds)
            if (QMdiSubWindow* frame = windows.CreateFrame(kind, area))
                frame->show();
        const auto isOpen = [&](WindowKind kind) { return std::ranges::find(kinds, kind) != kinds.end(); };
        for (int shot = 1; shot <= kShots; ++shot) {
            const int element = shot % kElements;
            pool.At(element).m_nFileNumber = shot;
            // In the router's order: the windows that are sent the record take it before the next is told.
            for (const WindowKind kind :
                 {WindowKind::Shot, WindowKind::Spectral, WindowKind::Noise, WindowKind::Trigger, WindowKind::Pilot,
                  WindowKind::Gather1, WindowKind::Gather2, WindowKind::Gather3, WindowKind::Aux})
                if (isOpen(kind)) {
                    if (kind == WindowKind::Shot || kind == WindowKind::Spectral || kind == WindowKind::Pilot)
                        notices.Send(kind, pool, element, shot);
                    else
                        notices.Post(kind, pool, element, shot);
                }
            // A window answers a command after it has dealt with the record posted before it.
            for (const WindowKind kind : kinds)
                windows.Send(kind, DisplayCmd::Redraw{});
            // The windows draw what they took.
            for (const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
                 std::chrono::steady_clock::now() < end;)
                QCoreApplication::processEvents();
        }
        peak = static_cast<double>(PeakResidentKb()) / 1024;
        windows.DestroyFrames();
    }
    std::filesystem::remove_all(std::filesystem::path(p.m_LogFileName).parent_path());
    return peak;
}

} // namespace

COMPARISON(PeakMemoryOfEveryWindow)
{
    // The shot window alone first: the peak only grows.
    const double alone = PeakWithWindows({WindowKind::Shot});
    const double every = PeakWithWindows({WindowKind::Shot, WindowKind::Noise, WindowKind::Spectral, WindowKind::Pilot,
                                          WindowKind::Trigger, WindowKind::Gather1, WindowKind::Gather2,
                                          WindowKind::Gather3, WindowKind::NoiseMonitor, WindowKind::Aux});
    std::printf("1056 channels of %d samples, peak memory: the shot window alone %.0f MB, every window %.0f MB\n",
                kSamples, alone, every);
    ReportRatio(state, "the shot window alone", every, alone, Quantity::Megabytes);
}

COMPARISON_OF(ShotPlot, ->Arg(240)->Arg(1056))
{
    CompareDrawing(state);
}

// The wide window against the narrow one: a ratio near 1 says the time does not depend on it.
COMPARISON(AgcWindow1000)
{
    const auto record = NoisyShot(1);
    const auto in = record->GetTraceData(0);
    std::vector<float> out(in.size());
    const auto timed = [&](int window) {
        return BestSeconds([&] {
            for (int repeat = 0; repeat < 100; ++repeat)
                CPlotParam::ApplyAgc(in, out, window);
            benchmark::DoNotOptimize(out.data());
        });
    };
    const double narrow = timed(10);
    ReportRatio(state, "window 10", timed(1000), narrow);
}

// One block of 40 samples a channel, at 1056 channels, drawn into the kept picture of a full-screen window, against the
// block's duration at the default noise rate of 100 ms.
COMPARISON(NoiseMonitorBlock)
{
    constexpr int kChannels = 1056, kBlocks = 200;
    constexpr double kBlockSeconds = 0.100;
    CParams params;
    CPlotNoiseMonitor plot(kChannels);
    plot.ApplySettings(params);
    std::mt19937 random(2);
    std::normal_distribution<float> noise(0, 2000);
    std::vector<std::vector<float>> ring(kBlocks);
    for (auto& block : ring) {
        block.resize(std::size_t{kChannels} * CPlotNoiseMonitor::kBlockSamples);
        for (float& value : block)
            value = noise(random);
    }
    const NoiseBlockSource source = [&](std::int64_t index, std::span<float> into) {
        const auto& block = ring[static_cast<std::size_t>(index % kBlocks)];
        std::ranges::copy(block, into.begin());
        return true;
    };
    QImage picture(kPicture, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    std::int64_t next = 1;
    plot.DrawNew(painter, picture.rect(), source, 0, next); // lays the picture out
    // Each run draws as many blocks as wrap the picture once, so that its wiping is counted too.
    const int rows = std::max(plot.PlotRows() / CPlotNoiseMonitor::kBlockSamples, 1);
    const double seconds = BestSeconds([&] {
        for (int block = 0; block < rows; ++block, ++next)
            plot.DrawNew(painter, picture.rect(), source, next, next + 1);
    });
    const double perBlock = seconds / rows;
    std::printf("noise monitor at %d channels: %.2f ms a block, over %d blocks\n", kChannels, perBlock * 1e3, rows);
    ReportRatio(state, "a block of 100 ms", perBlock, kBlockSeconds);
}
