#include "display/display_windows.h"
#include "display/framework/display_frame.h"
#include "display/framework/display_view.h"
#include "display/framework/display_window.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "model/record/record_types.h"
#include "network/acquisition/noise/noise_monitor_driver.h"
#include "network/acquisition/shot_port/shot_state.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"
#include "support/records/test_records.h"

#include <QApplication>
#include <QMdiArea>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr int kChannels = 48;
constexpr int kSamples = 1000;

float Shot(int trace, int sample)
{
    // A first break moving out with offset, then a decaying wavelet.
    const int arrival = 60 + 12 * trace;
    if (sample < arrival)
        return 3.0f * static_cast<float>((sample * 7919 + trace * 104729) % 200 - 100);
    const double t = (sample - arrival) / 1000.0;
    return static_cast<float>(20000.0 * std::exp(-6 * t) * std::sin(2 * 3.14159265 * 30 * t));
}

using Pixel = std::function<bool(QRgb)>;

bool Red(QRgb pixel)
{
    return pixel == qRgb(255, 0, 0);
}
bool Black(QRgb pixel)
{
    return pixel == qRgb(0, 0, 0);
}
bool Teal(QRgb pixel)
{
    return pixel == qRgb(0, 128, 128);
}
bool Ink(QRgb pixel)
{
    return pixel != qRgb(255, 255, 255);
}
bool Bluish(QRgb pixel)
{
    return qBlue(pixel) > 100 && qRed(pixel) < 100 && qGreen(pixel) < 100;
}

// How many separate stretches of such pixels a row or a column of the picture crosses.
int RunsInRow(const QImage& picture, int y, const Pixel& kind)
{
    int runs = 0;
    for (int x = 0; x < picture.width(); ++x)
        runs += kind(picture.pixel(x, y)) && (x == 0 || !kind(picture.pixel(x - 1, y)));
    return runs;
}

int RunsInColumn(const QImage& picture, int x, int fromY, int toY, const Pixel& kind)
{
    int runs = 0;
    for (int y = fromY; y < toY; ++y)
        runs += kind(picture.pixel(x, y)) && (y == fromY || !kind(picture.pixel(x, y - 1)));
    return runs;
}

// The shots' noise levels in microbar, as the fixture gives them: 2 to 7.
double NoiseLevel(int trace, int shot)
{
    return 2.0 + static_cast<double>((trace * 37 + shot) % 11) / 2;
}

// What each window must show of the shots that the test gave it.
void ExpectWindowShows(WindowKind kind, const QImage& picture, int lastShot)
{
    const int w = picture.width();
    const int h = picture.height();
    switch (kind) {
    case WindowKind::Noise: {
        // A bar for each channel; red where its noise is over the threshold of 6 microbar, the aux ones aside.
        int loud = 0;
        for (int trace = 0; trace < kChannels; ++trace)
            loud += trace != 44 && trace != 45 && NoiseLevel(trace, lastShot) > 6;
        EXPECT_EQ(RunsInRow(picture, h * 9 / 10, Red), loud) << "noise";
        break;
    }
    case WindowKind::NoiseMonitor:
        // A wiggle for each channel.
        EXPECT_EQ(RunsInRow(picture, h * 2 / 10, Ink), kChannels) << "noise monitor";
        break;
    case WindowKind::Aux: {
        // The last four channels, the aux ones in their colour, before their breaks: four still lines.
        int x = w / 5;
        while (x < w && Bluish(picture.pixel(x, h / 2)))
            ++x;
        EXPECT_EQ(RunsInColumn(picture, x, 0, h, Teal), 2) << "aux";
        EXPECT_EQ(RunsInColumn(picture, x, 0, h, Black), 2) << "aux";
        break;
    }
    case WindowKind::Pilot: {
        // The sweep rises from 10 to 90 Hz: its swings come closer together down the record.
        int column = w / 2 + 20;
        const int top = h / 10;
        const int middle = (top + h) / 2;
        const int early = RunsInColumn(picture, column, top, middle, Black);
        const int late = RunsInColumn(picture, column, middle, h, Black);
        EXPECT_GT(late, early * 3 / 2) << "pilot: " << early << " swings, then " << late;
        break;
    }
    case WindowKind::Trigger: {
        // A bar for each shot's time since the one before, red over the threshold of 12 s.
        int over = 0;
        for (int shot = 1; shot <= lastShot; ++shot)
            over += 10.0 + (shot % 7) * 0.5 > 12;
        const int row = h * 3 / 10;
        EXPECT_EQ(RunsInRow(picture, row, [](QRgb pixel) { return Red(pixel) || Bluish(pixel); }), lastShot)
            << "trigger";
        EXPECT_EQ(RunsInRow(picture, row, Red), over) << "trigger";
        break;
    }
    case WindowKind::Gather1:
        // A trace for each shot, still below its wavelet.
        EXPECT_EQ(RunsInRow(picture, h * 9 / 10, Black), lastShot) << "gather";
        break;
    case WindowKind::Spectral: {
        // The grid's lines stand every 25 Hz from 0 to 200 Hz; the spectra are widest at the wavelet's 30 Hz.
        std::vector<int> grid;
        int widest = 0;
        int widestColumn = 0;
        for (int x = 0; x < w; ++x) {
            int blue = 0;
            int black = 0;
            for (int y = 0; y < h; ++y) {
                blue += Bluish(picture.pixel(x, y));
                black += Black(picture.pixel(x, y));
            }
            if (blue > h / 2 && (grid.empty() || x > grid.back() + 1))
                grid.push_back(x);
            if (black > widest) {
                widest = black;
                widestColumn = x;
            }
        }
        ASSERT_GE(grid.size(), 9u) << "spectra";
        const double hz = 25.0 * (widestColumn - grid[0]) / ((grid[8] - grid[0]) / 8.0);
        EXPECT_NEAR(hz, 30, 3) << "spectra";
        break;
    }
    default: break;
    }
}

} // namespace

// Each window of a running shot, maximised in a screen of the smallest size the truck's computers have.
TEST(WindowScreenshots, EveryWindowAtTheSmallestScreen)
{
    CInitInfo config;
    config.m_nNumChannels = kChannels;
    config.m_bAuxEnable = true;
    LiveParams params;
    CParams& p = params.Live();
    p.m_LogFileName = (TestHome() / "Line7.0001.log").string();
    p.m_FirstAuxChanl = 45;
    p.m_iChanlMode[44] = p.m_iChanlMode[45] = ChannelMode::Aux;
    p.m_fAuxEndTime = 1;
    p.m_PilotDispParams.fStartTime = 0;
    p.m_PilotDispParams.fEndTime = 1;
    p.m_fHydroPhoneSensitivityMilliVoltPerMicroBar = 0.001f;
    p.m_fNoisePeakThresholdInMicroBar = 6;
    p.m_uiNoiseMaxChannel = kChannels;
    p.m_fShotToShotScale = 15;
    p.m_fShotToShotThres = 12;
    p.m_fGunAmpThres = 2;
    p.m_fGunAmpScale = 10;
    p.m_GatherGainStyle[0] = 2;
    p.m_fGatherEndTime[0] = 1;
    p.m_uiSpectralMinChannel = 1;
    p.m_uiSpectralMaxChannel = 24;
    p.m_fSpectralEndTime = 1;
    p.m_fSpectralEndFreq = 200;
    params.Publish();
    DataElementPool pool;
    EXPECT_TRUE(pool.CreateElements(4, kSamples, kChannels));
    EXPECT_TRUE(pool.CreatePilotRecords(kSamples));
    WindowMailboxes notices;
    ShotState state{1};
    NoiseMonitorDriver noise{config, params, state};
    EXPECT_TRUE(noise.CreateRing());
    DisplayWindows windows{config, params, pool, notices};
    windows.SetNoiseSource(&noise);
    QMdiArea area;
    area.resize(1024, 768);
    area.show();
    const WindowKind kinds[] = {WindowKind::Noise,   WindowKind::NoiseMonitor, WindowKind::Aux,     WindowKind::Pilot,
                                WindowKind::Trigger, WindowKind::Gather1,      WindowKind::Spectral};
    for (const WindowKind kind : kinds)
        ASSERT_NE(windows.CreateFrame(kind, area), nullptr);

    for (int shot = 1; shot <= 30; ++shot) {
        const int element = shot % 4;
        const auto record = MakeTestRecord(kChannels, kSamples, 1'000'000, Shot);
        ASSERT_TRUE(record->CopyTo(pool.At(element)));
        CSeisData& at = pool.At(element);
        at.m_nFileNumber = shot;
        at.m_fSecondsSincePreviousShot = 10.0f + static_cast<float>(shot % 7) * 0.5f;
        at.m_ChannelFlags[44] = at.m_ChannelFlags[45] = ChannelFlag::kPresent | ChannelFlag::kAux;
        for (int trace = 0; trace < kChannels; ++trace)
            at.m_NoiseLevels[static_cast<std::size_t>(trace)] =
                0.001f * (2.0f + static_cast<float>((trace * 37 + shot) % 11) / 2);
        std::ranges::fill(at.m_ScaleFactors, 0.0005f * static_cast<float>(1 + shot % 5));
        {
            CSeisData& pilot = *pool.PilotRecord();
            const auto lock = pilot.Lock();
            const auto sweep = MakeTestRecord(1, kSamples, 1'000'000, [](int, int sample) {
                const double t = sample / 1000.0;
                return static_cast<float>(10000 * std::sin(2 * 3.14159265 * (10 + 40 * t) * t));
            });
            ASSERT_TRUE(sweep->CopyTo(pilot));
            pilot.m_nFileNumber = shot;
        }
        for (const WindowKind kind : {WindowKind::Noise, WindowKind::Aux, WindowKind::Trigger, WindowKind::Gather1})
            notices.Send(kind, pool, element, shot);
        notices.Send(WindowKind::Pilot, pool, element, shot);
        notices.Send(WindowKind::Spectral, pool, element, shot);
    }
    for (int block = 0; block < 30; ++block) {
        std::vector<float> samples(static_cast<std::size_t>(noise.BlockSize()));
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = 4000.0f * static_cast<float>(std::sin(0.7 * static_cast<double>(i) + block));
        notices.NoiseBlocks().Post({noise.StoreBlock(samples)});
    }

    const auto folder = BuildFolder() / "screenshots";
    std::filesystem::create_directories(folder);
    const char* names[] = {"noise_window",   "noise_monitor_window", "aux_shot_window", "pilot_window",
                           "trigger_window", "gather_window",        "spectra_window"};
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        auto& frame = dynamic_cast<DisplayFrame&>(*windows.Frame(kinds[i]));
        // Counted before the frame grows: its thread may draw the new size before this thread looks.
        const int renders = frame.Window()->RenderCount();
        frame.showMaximized();
        area.setActiveSubWindow(&frame);
        ASSERT_TRUE(Eventually([&] {
            return frame.Window()->RenderCount() > renders &&
                   frame.View()->PicturesShown() >= frame.Window()->RenderCount();
        })) << names[i];
        QApplication::processEvents();
        EXPECT_TRUE(area.grab().save(QString::fromStdString((folder / (std::string(names[i]) + ".png")).string())));
        ExpectWindowShows(kinds[i], frame.View()->Picture(), 30);
    }
    windows.DestroyFrames();
}
