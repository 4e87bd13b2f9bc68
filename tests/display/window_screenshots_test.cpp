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
    pool.CreateElements(4, kSamples, kChannels);
    pool.CreatePilotRecords(kSamples);
    WindowMailboxes notices;
    ShotState state{1};
    NoiseMonitorDriver noise{config, params, state};
    noise.CreateRing();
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
    }
    windows.DestroyFrames();
}
