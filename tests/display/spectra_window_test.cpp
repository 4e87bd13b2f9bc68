#include "display/display_windows.h"
#include "display/framework/display_frame.h"
#include "display/spectra/spectra_plot.h"
#include "display/spectra/spectra_window.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "model/params/records/disp_params.h"
#include "storage/formats/record_files.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"
#include "support/records/test_records.h"

#include <QMdiArea>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

namespace {

constexpr int kSamples = 4096;
constexpr double kPi = 3.14159265358979323846;

int BinOf(int trace)
{
    return 100 + 50 * trace;
}

double AmplitudeOf(int trace)
{
    return 1000.0 * trace;
}

// Sines centred on their bins; the first trace is dead.
float Sines(int trace, int sample)
{
    return static_cast<float>(AmplitudeOf(trace) * std::sin(2 * kPi * BinOf(trace) * sample / kSamples));
}

SpectraSettings Everything()
{
    SpectraSettings s;
    s.startTime = 0;
    s.endTime = 4.096f;
    s.startFrequency = 0;
    s.endFrequency = 500;
    s.firstChannel = 1;
    s.lastChannel = 4;
    return s;
}

} // namespace

TEST(Spectra, EachSineIsItsAmplitudeInDecibelsAtItsBin)
{
    const auto record = MakeTestRecord(4, kSamples, 1'000'000, Sines);
    for (const bool fourTerm : {false, true}) {
        SpectraSettings s = Everything();
        s.fourTermWindow = fourTerm;
        CPlotSpectra plot;
        plot.ApplySettings(s);
        CSeisData spectra;
        ASSERT_TRUE(ComputeSpectra(*record, s, plot.Disp(), spectra));
        ASSERT_EQ(spectra.m_nChannels, 4);
        ASSERT_EQ(spectra.m_nSamples, kSamples / 2);
        for (int trace = 1; trace < 4; ++trace)
            EXPECT_NEAR(spectra.TraceBuffer(trace)[static_cast<std::size_t>(BinOf(trace))],
                        20 * std::log10(AmplitudeOf(trace)), 0.05)
                << trace << (fourTerm ? " with the window" : "");
        EXPECT_TRUE(std::isinf(spectra.TraceBuffer(0)[5])) << "no energy is minus infinity";
    }
}

// The dead first trace's minus infinity sets no common gain: the other spectra keep their heights.
TEST(Spectra, ADeadFirstTraceFlattensNoOther)
{
    const auto record = MakeTestRecord(4, kSamples, 1'000'000, Sines);
    const auto live = MakeTestRecord(4, kSamples, 1'000'000,
                                     [](int trace, int sample) { return Sines(trace == 0 ? 1 : trace, sample); });
    const auto inked = [](const CSeisData& source) {
        const SpectraSettings s = Everything();
        CPlotSpectra plot;
        plot.ApplySettings(s);
        CSeisData spectra;
        EXPECT_TRUE(ComputeSpectra(source, s, plot.Disp(), spectra));
        QImage image(800, 600, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        EXPECT_TRUE(plot.Draw(painter, image.rect(), spectra));
        painter.end();
        return std::pair(plot.Param().GetChannelGain(4), image);
    };
    const auto [deadGain, dead] = inked(*record);
    const auto [liveGain, alive] = inked(*live);
    EXPECT_TRUE(std::isfinite(deadGain));
    EXPECT_GT(deadGain, 0);
    EXPECT_DOUBLE_EQ(deadGain, liveGain) << "the gain comes from the first trace that has a finite bin";
}

// A trace of one sample packs no spectrum, not even the DC term beside the Nyquist one: there is nothing to show.
TEST(Spectra, ARecordOfOneSampleHasNoSpectrumToShow)
{
    for (const auto& [samples, bins] : {std::pair{1, 0}, {2, 1}}) {
        const auto record = MakeTestRecord(4, samples, 1'000'000);
        const SpectraSettings s = Everything();
        CPlotSpectra plot;
        plot.ApplySettings(s);
        CSeisData spectra;
        ASSERT_EQ(ComputeSpectra(*record, s, plot.Disp(), spectra), bins > 0) << samples;
        if (bins > 0) {
            EXPECT_EQ(spectra.m_nSamples, bins);
        }
    }
}

TEST(SpectraWindow, ComputesEachRecordOnceItArrivesAndAgainForNewSettings)
{
    CInitInfo config;
    LiveParams params;
    CParams& p = params.Live();
    p.m_fSpectralStartTime = 0;
    p.m_fSpectralEndTime = 4.096f;
    p.m_uiSpectralMinChannel = 1;
    p.m_uiSpectralMaxChannel = 4;
    params.Publish();
    DataElementPool pool;
    EXPECT_TRUE(pool.CreateElements(2, kSamples, 4));
    WindowMailboxes notices;
    DisplayWindows windows{config, params, pool, notices};
    QMdiArea area;
    area.resize(900, 600);
    area.show();
    QMdiSubWindow* frame = windows.CreateFrame(WindowKind::Spectral, area);
    ASSERT_NE(frame, nullptr);
    auto& window = dynamic_cast<SpectraWindow&>(*dynamic_cast<DisplayFrame&>(*frame).Window());
    ASSERT_TRUE(MakeTestRecord(4, kSamples, 1'000'000, Sines)->CopyTo(pool.At(0)));
    ASSERT_TRUE(notices.Send(WindowKind::Spectral, pool, 0, 1));
    EXPECT_EQ(pool.At(0).GetInUseFlags(), InUse::kSpectralWindow);
    ASSERT_TRUE(Eventually([&] { return window.Spectra() != nullptr; }));
    EXPECT_EQ(window.Spectra()->m_nChannels, 4);

    // The display gain adjustment reads the spectra and has the one it works on highlighted.
    int visited = 0;
    windows.Send(WindowKind::Spectral, DisplayCmd::VisitShown{[&](const CSeisData& spectra, const CSeisData&) {
                     visited = spectra.m_nSamples;
                 }});
    EXPECT_EQ(visited, kSamples / 2);
    auto state = std::make_shared<DispParams>();
    state->nPickChanl = 1;
    EXPECT_EQ(windows.Send(WindowKind::Spectral, DisplayCmd::NewSettings{state}), 0);
    EXPECT_EQ(window.Spectra()->m_nChannels, 4) << "its state changes no spectrum";

    params.Live().m_uiSpectralMaxChannel = 2;
    windows.UpdateSettings(WindowKind::Spectral);
    ASSERT_TRUE(Eventually([&] { return window.Spectra() && window.Spectra()->m_nChannels == 2; }))
        << "the window holds only the spectra it shows";
    windows.DestroyFrames();
    EXPECT_EQ(pool.At(0).GetInUseFlags(), 0u);
}

// A record read from disk may carry any channel number, and the range typed in the dialog runs to 65535: the tables
// of gains end at 1056, and so do the loops over them.
TEST(Spectra, ChannelNumbersPastTheGainTableAreShownAndTouchNoGain)
{
    const auto record =
        MakeTestRecord(4, kSamples, 1'000'000, [](int trace, int sample) { return Sines(trace + 1, sample); });
    const int numbers[] = {1, 1056, 1057, 40000};
    for (int trace = 0; trace < 4; ++trace)
        record->m_ChannelNumbers[static_cast<std::size_t>(trace)] = static_cast<std::uint16_t>(numbers[trace]);
    SpectraSettings s = Everything();
    s.lastChannel = 65535;
    CPlotSpectra plot;
    plot.ApplySettings(s);
    CSeisData spectra;
    ASSERT_TRUE(ComputeSpectra(*record, s, plot.Disp(), spectra));
    ASSERT_EQ(spectra.m_nChannels, 4);
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    EXPECT_TRUE(plot.Draw(painter, image.rect(), spectra));
    painter.end();
    const int before = plot.Param().GetChannelGainDb(1056);
    plot.ChangeChannelGains(true, 0, 6);
    EXPECT_EQ(plot.Param().GetChannelGainDb(1056), before + 6);
    plot.ChangeChannelGains(false, 40000, 6);
    plot.ChangeChannelGains(false, -1, 0);
    EXPECT_EQ(plot.Param().GetChannelGainDb(1056), plot.Param().GetChannelGainDb(1));
    EXPECT_EQ(plot.Param().GetChannelGainDb(40000), -2) << "no gain is kept past the table";
}

// The same sines written by another program's SEG-Y writer and read from disk: each height is NumPy's, with the
// four-term window too, and the dead first trace changes none.
TEST(Spectra, OfARecordReadFromDiskAreTheHeightsOfAnotherTransform)
{
    const auto file = TestHome() / "sines.sgy";
    const ProgramRun run = RunPython("tests/display/sines_segy.py", {file.string()});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    CSeisData record;
    ASSERT_TRUE(record.Create(1024, 8));
    record.m_fileType = FileType::SegY;
    record.m_SegY.headersFollow = true;
    ASSERT_EQ(ReadFromDisk(record, file.string()), kIoOk);
    ASSERT_EQ(record.m_nChannels, 4);
    ASSERT_EQ(record.m_nSamples, kSamples);
    for (const bool fourTerm : {false, true}) {
        SpectraSettings s = Everything();
        s.fourTermWindow = fourTerm;
        s.firstChannel = 0;
        s.lastChannel = 65535;
        CPlotSpectra plot;
        plot.ApplySettings(s);
        CSeisData spectra;
        ASSERT_TRUE(ComputeSpectra(record, s, plot.Disp(), spectra));
        ASSERT_EQ(spectra.m_nChannels, 4);
        std::istringstream heights(run.output);
        int lines = 0;
        for (int trace = 0, bin = 0; heights >> trace >> bin;) {
            double height = 0;
            heights >> height;
            ++lines;
            EXPECT_NEAR(spectra.TraceBuffer(trace)[static_cast<std::size_t>(bin)], height, 0.05)
                << trace << (fourTerm ? " with the window" : "");
        }
        EXPECT_EQ(lines, 3);
    }
}
