// A shot of the largest spread added to the brute stack of a gather window, against NumPy doing the same with the same
// bytes: the streamer moves one group a shot, so each shot appends its newest midpoint to the gather file and adds its
// moved-out traces to the 527 midpoints behind it, which the window reads from the file sixteen at a time and writes
// back in place, unflushed. NumPy works out where each sample comes from once for all shots, as the velocity stays, and
// adds the same shots, through blocks of the same size, to a copy of the gather file as it stood before them: both
// files must come out the same bytes.
// The window sums each block's traces on every core, but reads and writes the file around each block on one thread;
// "OneCore" is the same window held to one core, as NumPy runs.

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

#include "platform/bytes.h"
#include "platform/drives.h"
#include "platform/file.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>

namespace {

constexpr int kChannels = 1056, kSamples = 16384, kIntervalNs = 1'000'000;
constexpr float kGroupSpacing = 12.5f, kVelocity = 2000;
constexpr int kShots = 5;

// The gather file as it stood before the timed shots, and the shot, for the yardstick to add the same shots to.
struct YardstickFiles {
    std::filesystem::path gather = TestHome() / "numpy" / "GatherFile1.dat";
    std::filesystem::path shot = TestHome() / "numpy" / "shot.f32";
};

// The best of kShots shots added by a window opened now, so that its thread and pools take the caller's cores. Gives
// the window's gather file, which holds those shots.
double BruteStackSeconds(benchmark::State& state, const YardstickFiles& yardstick, std::string& gatherFile)
{
    CInitInfo config;
    config.m_nNumChannels = kChannels;
    LiveParams params;
    CParams& p = params.Live();
    p.m_LogFileName = (TestHome() / "Line1.0001.log").string();
    p.m_nGatherWindow = 1;
    p.m_GatherWindowNdx = {0, 1, 2};
    p.m_iGatherFileOverwrite = 0; // each measurement starts a gather of its own
    p.m_SurveyType = SurveyType::Marine;
    p.m_bGatherBruteStack[0] = true;
    p.m_MarineGeometry.groupSpacing = kGroupSpacing;
    p.m_MarineGeometry.shotInterval = kGroupSpacing;
    params.Publish();
    gatherFile = GatherFileName(p.m_LogFileName, 0);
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
        pool.At(element).m_nFileNumber = fileNumber;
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

    std::filesystem::create_directories(yardstick.gather.parent_path());
    std::filesystem::copy_file(ResolvePath(gatherFile), yardstick.gather,
                               std::filesystem::copy_options::overwrite_existing);
    ByteWriter samples;
    for (int trace = 0; trace < kChannels; ++trace)
        samples.WriteArray(std::span<const float>(record->GetTraceData(trace)));
    Require(WriteWholeFile(yardstick.shot, samples.Data()), "the shot's file");

    double ours = 1e9;
    for (int run = 0; run < kShots; ++run)
        ours = std::min(ours, shoot(*record, ++fileNumber));
    windows.DestroyFrames();
    return ours;
}

struct Figures {
    double ours = 0, numpy = 0;
};

// The window's best shot, on the caller's cores or on one, then NumPy's with the same shots on a copy of the same file.
Figures MeasureBruteStack(benchmark::State& state, bool oneCore)
{
    const YardstickFiles yardstick;
    std::string gatherFile;
    Figures figures;
    {
        std::optional<OneCore> one;
        if (oneCore)
            one.emplace();
        figures.ours = BruteStackSeconds(state, yardstick, gatherFile);
    }
    figures.numpy = PythonSeconds("bench/gather/numpy_brute_stack.py",
                                  {yardstick.gather.string(), yardstick.shot.string(), std::to_string(kChannels),
                                   std::to_string(kSamples), std::to_string(kGroupSpacing), std::to_string(kVelocity),
                                   std::to_string(NmoSettings{}.taperMs), std::to_string(kShots)});
    if (ReadWholeFile(ResolvePath(gatherFile)) != ReadWholeFile(yardstick.gather))
        state.SkipWithError("NumPy's gather file does not hold the same bytes as the window's");
    return figures;
}

} // namespace

COMPARISON(BruteStackOfAShot)
{
    const Figures figures = MeasureBruteStack(state, false);
    // Only the sums of a block are shared out: the file's reads and writes around each block take their turn on one
    // thread, so that the window takes on many cores about what it takes on one.
    ReportRatio(state,
                "NumPy on one thread, the same bytes read and written; " + OursOnAllCores() +
                    " for the sums alone, the file read and written around each block on one thread, so about what "
                    "one core takes",
                figures.ours, figures.numpy);
}

COMPARISON(BruteStackOfAShotOneCore)
{
    const Figures figures = MeasureBruteStack(state, true);
    ReportRatio(state, "NumPy on one thread, the same bytes read and written; ours on one core, the same", figures.ours,
                figures.numpy);
}
