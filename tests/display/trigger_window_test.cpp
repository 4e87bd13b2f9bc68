#include "core/operator/frame_messages.h"
#include "display/display_windows.h"
#include "display/framework/display_frame.h"
#include "display/trigger/trigger_file.h"
#include "display/trigger/trigger_window.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "model/record/record_types.h"
#include "pdf_prints.h"
#include "platform/file.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"
#include "support/records/test_records.h"

#include <QMdiArea>
#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr int kChannels = 4;
constexpr int kSamples = 200; // at 1 ms

// The gun trace swings 5 ± 3 counts, sample by sample; at 1 mV a count and 0.001 mV per microbar a count is a mbar.
float Gun(int, int sample)
{
    return sample % 2 == 0 ? 8.0f : 2.0f;
}

struct TriggerDesk {
    TriggerDesk()
    {
        CParams& p = params.Live();
        p.m_LogFileName = (TestHome() / "Line7.log").string();
        p.m_iGunChanl = 2;
        p.m_fGunWindow = 99; // ms: 100 samples
        p.m_fHydroPhoneSensitivityMilliVoltPerMicroBar = 0.001f;
        p.m_fShotToShotThres = 12;
        p.m_fGunAmpThres = 1;
        p.Alarm(AlarmCode::TriggerTime).visualWarn = true;
        p.Alarm(AlarmCode::GunAmplitude).visualWarn = true;
        params.Publish();
        EXPECT_TRUE(pool.CreateElements(3, kSamples, kChannels));
        area.resize(900, 600);
        area.show();
    }
    ~TriggerDesk() { windows.DestroyFrames(); }

    TriggerWindow& Open()
    {
        QMdiSubWindow* frame = windows.CreateFrame(WindowKind::Trigger, area);
        return dynamic_cast<TriggerWindow&>(*dynamic_cast<DisplayFrame&>(*frame).Window());
    }
    void Shoot(int fileNumber, float interval, float gunScale = 1.0f)
    {
        const int element = fileNumber % 3;
        const auto shot = MakeTestRecord(kChannels, kSamples, 1'000'000, Gun);
        ASSERT_TRUE(shot->CopyTo(pool.At(element)));
        CSeisData& record = pool.At(element);
        record.m_nFileNumber = fileNumber;
        record.m_fSecondsSincePreviousShot = interval;
        std::ranges::fill(record.m_ScaleFactors, gunScale);
        ASSERT_TRUE(notices.Send(WindowKind::Trigger, pool, element, fileNumber));
    }
    std::filesystem::path TrgPath() const { return TestHome() / "Line7.trg"; }

    CInitInfo config;
    LiveParams params;
    DataElementPool pool;
    WindowMailboxes notices;
    DisplayWindows windows{config, params, pool, notices};
    QMdiArea area;
};

} // namespace

TEST(TriggerFile, NameLiesBesideTheSurveyLog)
{
    EXPECT_EQ(TriggerFileName("C:\\Surveys\\Line7.log"), "C:\\Surveys\\Line7.trg");
    EXPECT_EQ(TriggerFileName("C:\\Surveys\\LINE7.LOG"), "C:\\Surveys\\LINE7.trg");
    EXPECT_EQ(TriggerFileName("C:\\Surveys\\Line7"), "C:\\Surveys\\Line7.trg");
}

// A torn last record, left by a crash, is cut back so that this run's records lie on their boundaries; each shot then
// adds its 12 bytes, with its gun amplitude measured over the gun window.
TEST(TriggerWindow, AppendsEveryShotAfterTheLastWholeRecord)
{
    TriggerDesk desk;
    ByteWriter earlier;
    earlier.I32(1).F32(10).F32(3).I32(2).F32(10).F32(3).I32(3);
    ASSERT_TRUE(WriteWholeFile(desk.TrgPath(), earlier.Data()));
    TriggerWindow& window = desk.Open();
    for (int file = 4; file <= 6; ++file)
        desk.Shoot(file, 10.0f + static_cast<float>(file) / 10);
    EXPECT_EQ(std::filesystem::file_size(desk.TrgPath()), 5 * TriggerRecord::kSize);
    const std::vector<TriggerRecord> records = TriggerFile::Read(desk.TrgPath(), 0, 10);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[1], (TriggerRecord{2, 10, 3}));
    EXPECT_EQ(records[4].fileNumber, 6);
    EXPECT_FLOAT_EQ(records[4].interval, 10.6f);
    // 100 samples of 5 ± 3: a deviation of 3 about the mean, sqrt(100 / 99) larger for the unbiased estimate.
    EXPECT_NEAR(records[4].gunMbar, 3.0 * std::sqrt(100.0 / 99.0), 1e-5);
    EXPECT_EQ(window.ShownRecords().size(), 3u) << "the screen shows this run's shots";
    EXPECT_EQ(TriggerFile::FindFileNumber(desk.TrgPath(), 5), 3);

    desk.windows.Post(WindowKind::Trigger, DisplayCmd::NewLine{});
    ASSERT_TRUE(Eventually([&] { return window.ShownRecords().empty(); })) << "a new line starts the screen afresh";
    EXPECT_EQ(std::filesystem::file_size(desk.TrgPath()), 5 * TriggerRecord::kSize);
}

// The count asked for is the observer's, up to the largest int: what comes back is what the file holds.
TEST(TriggerFile, ReadGivesNoMoreThanTheFileHolds)
{
    const auto path = TestHome() / "Line7.trg";
    ByteWriter records;
    for (int file = 1; file <= 3; ++file)
        records.I32(file).F32(10).F32(3);
    ASSERT_TRUE(WriteWholeFile(path, records.Data()));
    const struct {
        std::int64_t first;
        std::int64_t count;
        std::size_t read;
    } cases[] = {
        {0, std::numeric_limits<int>::max(), 3}, {1, std::numeric_limits<std::int64_t>::max(), 2},     {2, 1, 1},
        {3, std::numeric_limits<int>::max(), 0}, {std::numeric_limits<std::int64_t>::max() / 2, 5, 0},
    };
    for (const auto& c : cases) {
        const std::vector<TriggerRecord> read = TriggerFile::Read(path, c.first, c.count);
        ASSERT_EQ(read.size(), c.read) << c.first << " " << c.count;
        if (!read.empty()) {
            EXPECT_EQ(read.front().fileNumber, c.first + 1);
        }
    }
}

TEST(TriggerWindow, LateShotsAndWeakGunsAlarmOnceOnArrival)
{
    TriggerDesk desk;
    std::vector<std::string> alarms;
    FrameMailbox().Open([&](FrameMessage& message) {
        if (const auto* alarm = std::get_if<FrameMsg::AlarmWarning>(&message))
            alarms.push_back(alarm->text);
        return 0;
    });
    desk.Open();
    desk.Shoot(1, 12.0f);       // at the threshold
    desk.Shoot(2, 12.5f);       // late
    desk.Shoot(3, 10.0f, 0.1f); // a gun of 0.3 mbar, below 1
    desk.windows.Post(WindowKind::Trigger, DisplayCmd::Redraw{});
    Eventually([] { return false; }, std::chrono::milliseconds(150));
    ASSERT_EQ(alarms.size(), 2u);
    EXPECT_NE(alarms[0].find("Trigger time threshold exceeded."), std::string::npos) << alarms[0];
    EXPECT_NE(alarms[1].find("Gun amplitude threshold exceeded."), std::string::npos) << alarms[1];
    FrameMailbox().Close();
}

// Earlier runs left three records: the interval counts this run's shots, not the file's.
TEST(TriggerWindow, IntervalPrintsCountThisRunsShots)
{
    TriggerDesk desk;
    ByteWriter earlier;
    for (int file = 1; file <= 3; ++file)
        earlier.I32(file).F32(10).F32(3);
    ASSERT_TRUE(WriteWholeFile(desk.TrgPath(), earlier.Data()));
    desk.params.Live().m_iTriggerPrintInterval = 2;
    desk.params.Publish();
    const auto pdf = TestHome() / "trigger.pdf";
    std::latch mayPrint(1);
    mayPrint.count_down();
    desk.windows.SetPrinterFactory(PdfPrinter(pdf, mayPrint));
    TriggerWindow& window = desk.Open();
    desk.Shoot(4, 10);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    desk.Shoot(5, 10);
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(pdf) && !window.IsPrinting(); }));
    EXPECT_EQ(PdfPages(pdf), 1);
}

TEST(TriggerPlot, ScalesOfZeroOrBelowTakeTheirDefaults)
{
    CParams p;
    p.m_fShotToShotScale = 0;
    p.m_fGunAmpScale = -3;
    p.m_iTriggerTraceWidth = 0;
    p.m_iTriggerTracesPerInch = 0;
    const TriggerPlotSettings settings = TriggerPlotSettingsOf(p);
    const TriggerPlotSettings defaults;
    EXPECT_EQ(settings.intervalScale, defaults.intervalScale);
    EXPECT_EQ(settings.gunScale, defaults.gunScale);
    EXPECT_EQ(settings.barWidth, defaults.barWidth);
    EXPECT_EQ(settings.barsPerInch, defaults.barsPerInch);
}

// The gun window counts samples from the trace's start and never runs past its end, however long it is typed.
TEST(TriggerFile, GunAmplitudeIsTheDeviationOverTheWindowWithinTheTrace)
{
    // 8, 2, 8, 2 ... for the first 100 samples, then a steady 5.
    const auto shot =
        MakeTestRecord(kChannels, kSamples, 1'000'000, [](int, int k) { return k < 100 ? Gun(0, k) : 5.0f; });
    std::ranges::fill(shot->m_ScaleFactors, 1.0f);
    CParams p;
    p.m_iGunChanl = 2;
    p.m_fHydroPhoneSensitivityMilliVoltPerMicroBar = 0.001f;
    const struct {
        float windowMs;
        double deviation;
    } cases[] = {
        {99, std::sqrt(100 * 9.0 / 99)},    // 100 samples of ± 3
        {1e6f, std::sqrt(100 * 9.0 / 199)}, // the whole trace of 200
        {-5, std::sqrt(18.0)},              // the two samples a deviation needs
    };
    for (const auto& c : cases) {
        p.m_fGunWindow = c.windowMs;
        EXPECT_NEAR(ComputeGunAmplitude(*shot, p), c.deviation, 1e-4) << c.windowMs << " ms";
    }
}
