#include "geometry/velocity/velocity_gather.h"
#include "support/controller/controller_session.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"

#include <fstream>
#include <gmock/gmock.h>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The first start, with geophones 10 m apart.
void CreateSurveyWithTenMetreInterval(Controller& controller, Desktop& desktop)
{
    desktop.Activate("New Survey Log File");
    desktop.Keys("Return");
    desktop.Activate("geophone interval");
    desktop.Keys("ctrl+a");
    desktop.Type("10");
    desktop.Keys("Return");
    // A changed interval places the geophones without a question; the operator log may follow.
    if (Eventually([&] { return desktop.HasWindow("Operator Log"); }, 5s)) {
        desktop.Activate("Operator Log");
        desktop.Keys("Return");
    }
    controller.WaitUntilReady(1);
}

void WriteTraces(const std::filesystem::path& file, const CSeisData& record)
{
    std::ofstream out(file, std::ios::binary);
    for (int trace = 0; trace < record.m_nChannels; ++trace)
        out.write(reinterpret_cast<const char*>(record.GetTraceData(trace).data()),
                  static_cast<std::streamsize>(record.m_nSamples * sizeof(float)));
}

} // namespace

// One reflection at 0.1 s under 2000 m/s, no noise, 24 channels 10 m apart with the shot at the first.
TEST(VelocityAnalysis, TheGatherOfASavedShotIsNumPysStackAndTheAnalysisOpensOnIt)
{
    SimulatedNetwork network("--boards 3 --instant --noise 0 --spacing 10 --source 0 --reflection 0.1,2000");
    Desktop desktop;
    Controller controller(desktop, network);
    KeptProcess& running = controller.Start();
    CreateSurveyWithTenMetreInterval(controller, desktop);
    // Long enough for the reflection to reach the last channel.
    desktop.Keys("alt+4");
    desktop.Keys("1");
    desktop.Activate("Acquisition Timing Parameters");
    desktop.Keys("Tab");
    desktop.Keys("ctrl+a");
    desktop.Type("0.256");
    desktop.Keys("Return");
    desktop.WaitUntilClosed("Acquisition Timing Parameters");
    desktop.Activate("QV_Survey.0000.log");
    controller.Shoot(1);

    CSeisData shot;
    ASSERT_TRUE(ReadRecordFile(shot, RecordFile(1)));
    ASSERT_EQ(shot.m_nChannels, 24);
    ASSERT_EQ(shot.m_fBaseInterval, 10);
    ASSERT_GT(shot.GetRecordEndTime(), 0.16);
    const VelocityRange range{1500, 2500, 20};
    CSeisData gather;
    ASSERT_TRUE(gather.CopyAllChannelsFrom(shot, range.TraceCount()));
    ASSERT_TRUE(ComputeConstantVelocityStacks(shot, gather, range, {.taperMs = 5}));

    const auto folder = TestHome();
    WriteTraces(folder / "shot.f32", shot);
    WriteTraces(folder / "gather.f32", gather);
    std::ofstream(folder / "shape.txt") << shot.m_nChannels << ' ' << shot.m_nSamples << ' '
                                        << shot.GetSampleIntervalNs() / 1e9 << ' ' << shot.m_nDelayMs / 1e3 << " 10 5 "
                                        << range.start << ' ' << range.increment << ' ' << range.TraceCount();
    const ProgramRun judge = RunPython("tests/geometry/velocity/stack_judge.py", {folder.string(), "0.1"});
    EXPECT_EQ(judge.exitCode, 0) << judge.output << judge.errors;
    std::istringstream said(judge.output);
    double worst = 1, strongest = 0;
    said >> worst >> strongest;
    EXPECT_LE(worst, 0.01);
    EXPECT_NEAR(strongest, 2000, range.increment);

    // The last item but one of the DoSurvey menu. A box that the shot raised meanwhile (a disk alarm, say) keeps the
    // keyboard, and would take these keys.
    desktop.Activate("QV_Survey.0000.log");
    desktop.Keys("alt+7");
    desktop.Keys("Up");
    desktop.Keys("Up");
    desktop.Keys("Return");
    desktop.Activate("Velocity Analysis");
    std::this_thread::sleep_for(1s);
    desktop.Screenshot("velocity_analysis_of_a_shot");
    desktop.Keys("Escape");
    desktop.WaitUntilClosed("Velocity Analysis");
    controller.Close(running);
}
