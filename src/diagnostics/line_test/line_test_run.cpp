#include "diagnostics/line_test/line_test_run.h"

#include "diagnostics/bounce_test/bounce_setup.h"
#include "diagnostics/instrument_tests/run_settings.h"
#include "diagnostics/instrument_tests/test_board_driver.h"
#include "model/config/init_info.h"

#include <fmt/printf.h>

namespace {

// The line test's record: 1024 samples at 250 us from 10 ms before the trigger, taken one at a time and not saved.
constexpr int kRecordSamples = 1024;
constexpr int kDelayMs = -10;
constexpr std::chrono::milliseconds kExtraWait{12000};

void SetLineTestValues(CParams& params, const CInitInfo& config, const std::optional<BounceRecordPlan>& bounce)
{
    SetTestValues(params, 1);
    if (bounce) {
        SetBounceTestValues(params, *bounce);
    } else {
        params.m_nSRateNdx = AcquisitionParams::kDefaultSampleRateIndex;
        params.m_nRecordLen = params.m_nAcqLen = kRecordSamples;
        params.m_bUseADC_HPFilter = true;
        params.m_nClateMode = StackMode::Replace;
        params.m_nDelay = kDelayMs;
    }
    params.SetFilter1Index(0, config);
    params.SetFilter2Index(0, config);
    params.m_bAutoSave = false;
    // The boards trigger on the test signal itself, at once and at the lowest level.
    params.m_iTriggerHoldoff = 0;
    params.m_nTriggerSensitivity = 1;
}

} // namespace

LineTestRun::LineTestRun(Services services) : m_services(std::move(services)) {}

LineTestRun::~LineTestRun()
{
    Close();
}

std::chrono::milliseconds LineTestRun::RecordWait() const
{
    const CInitInfo& config = m_services.host.Config();
    const long long boards = config.GetMaxBoardsPerLine();
    const long long speed = std::max(config.m_Tuning.m_nNetworkSpeedInKbPerSec, 1);
    const long long delay = config.m_Tuning.m_nRoutingDelayInMSec;
    const long long samples = m_services.host.Params()->m_nRecordLen;
    return std::chrono::milliseconds(2 * (boards * samples * 32 / speed + boards * delay)) + kExtraWait;
}

void LineTestRun::Notify(const std::string& box, const std::string& what)
{
    if (!m_services.notify)
        return;
    TestBoards& boards = m_services.host.Boards();
    std::string logged = fmt::sprintf("*** %s\n", what);
    for (const std::string& silence : boards.Unanswered())
        logged += fmt::sprintf("*** %s\n", silence);
    m_services.notify(WithUnanswered(box, boards), logged);
}

bool LineTestRun::Fail(const std::string& what, const std::string& shown)
{
    Notify(fmt::sprintf("LINE TEST ABORTED: %s", shown.empty() ? what : shown), what);
    return false;
}

bool LineTestRun::Open()
{
    if (IsRunning())
        return true;
    const bool bounce = m_services.mode == kBounceTestMode;
    if (bounce) {
        // A record the boards cannot take is refused before anything is sent.
        auto plan = PlanBounceRecord(*m_services.host.Params(), m_services.host.Config());
        if (const auto* refusal = std::get_if<std::string>(&plan)) {
            if (m_services.notify)
                m_services.notify(*refusal, "*** " + refusal->substr(refusal->find(':') + 2) + "\n");
            return false;
        }
        m_bounce = std::get<BounceRecordPlan>(plan);
    }
    if (!m_saved)
        m_saved = *m_services.host.Params();
    if (!SetTestParameters()) {
        Restore();
        return false;
    }
    m_stopped.Reset();
    m_ended = false;
    m_resume.Set();
    m_worker = std::jthread([this, bounce](std::stop_token stop) {
        if (bounce)
            BounceLoop(stop);
        else
            ShootingLoop(stop);
        m_ended = true;
    });
    return true;
}

bool LineTestRun::SetTestParameters()
{
    TestRunHost& host = m_services.host;
    host.ChangeParams([&](CParams& params) { SetLineTestValues(params, host.Config(), m_bounce); });
    m_gainsChanged = host.Params()->m_iGainNdx != m_saved->m_iGainNdx;
    TestBoards& boards = host.Boards();
    if (!boards.SetAcqs())
        return Fail("CANNOT SET ACQUISITION PARAMETERS FOR LINE TEST");
    if (m_gainsChanged && !boards.SetPreampGains())
        return Fail("CANNOT SET PREAMP GAINS FOR LINE TEST");
    if (m_saved->m_bNoiseSuppression && !boards.SetNoiseSuppression())
        return Fail("CANNOT SET NOISE SUPPRESSION OFF FOR LINE TEST", "CANNOT SET NOISE SUPPRESSION OFF");
    if (!m_saved->m_bAutoArm && !boards.SetAutoArm())
        return Fail("CANNOT SET AUTO ARM ON FOR LINE TEST");
    // These two only warn: the test runs on the boards' own trigger settings.
    const auto warn = [this](bool sent, const std::string& what) {
        if (!sent)
            Notify(fmt::sprintf("TEST ABORTED: %s", what), what);
    };
    warn(boards.SetTriggerHoldoff(), "CANNOT SET TRIGGER HOLDOFF ON SEISMOGRAPH(S)");
    warn(boards.SetTriggerSensitivity(), "CANNOT SET TRIGGER SENSITIVITY ON SEISMOGRAPH(S)");
    if (!boards.SetAcqs())
        return Fail("CANNOT SET ACQUISITION PARAMETERS FOR LINE TEST");
    host.RefreshParameterDisplay();
    return true;
}

void LineTestRun::ShootingLoop(std::stop_token stop)
{
    TestRunHost& host = m_services.host;
    host.ChangeParams([](CParams& params) { params.m_bIsLineTest = true; });
    const std::chrono::milliseconds wait = RecordWait();
    if (m_services.phoneTest && !m_services.phoneTest(true))
        Fail("CANNOT SWITCH THE BOARDS INTO THE PHONE TEST");
    while (!stop.stop_requested()) {
        if (host.ManualShot())
            ++m_triggered;
        // No answer in time is no error: the next record is triggered all the same.
        WaitForAny({&m_processed, &m_stopped}, wait, stop);
        if (m_stopped.Wait(m_services.pause, stop))
            break;
    }
    if (m_services.phoneTest)
        m_services.phoneTest(false);
}

void LineTestRun::RequestStop()
{
    m_worker.request_stop();
    m_stopped.Set();
    const std::scoped_lock lock(m_driverLock);
    if (m_driver)
        m_driver->AbortEvent().Set();
}

void LineTestRun::Close()
{
    if (m_worker.joinable()) {
        RequestStop();
        m_worker.join();
    }
    Restore();
}

void LineTestRun::Restore()
{
    if (!m_saved)
        return;
    TestRunHost& host = m_services.host;
    const CParams& saved = *m_saved;
    host.ChangeParams([&](CParams& params) {
        RestoreRunSettings(params, saved);
        params.SetFilter1Index(saved.m_nFilt1Ndx, host.Config());
        params.SetFilter2Index(saved.m_nFilt2Ndx, host.Config());
        params.m_bAutoSave = saved.m_bAutoSave;
        params.m_bIsLineTest = false;
    });
    TestBoards& boards = host.Boards();
    const auto report = [this](bool sent, const std::string& what) {
        if (!sent)
            Notify(fmt::sprintf("TEST ABORTED: %s", what), what);
    };
    report(boards.SetAcqs(), "CANNOT SET OLD ACQUISITION PARAMETERS");
    if (m_gainsChanged && !boards.SetPreampGains())
        Fail("CANNOT SET OLD PREAMP GAINS FOR LINE TEST");
    if (saved.m_bNoiseSuppression)
        report(boards.SetNoiseSuppression(), "CANNOT SET NOISE SUPPRESSION ON");
    if (!saved.m_bAutoArm)
        report(boards.SetAutoArm(), "CANNOT SET AUTO ARM OFF");
    report(boards.SetTriggerHoldoff(), "CANNOT SET TRIGGER HOLDOFF ON SEISMOGRAPH(S)");
    report(boards.SetTriggerSensitivity(), "CANNOT SET TRIGGER SENSITIVITY ON SEISMOGRAPH(S)");
    boards.ClearAcqMemory();
    host.ClearCurrentRecord();
    host.RefreshParameterDisplay();
    m_saved.reset();
}

void LineTestRun::BounceLoop(std::stop_token stop)
{
    TestRunHost& host = m_services.host;
    const CGeophoneAndCable cable = host.Params()->m_CableParams;
    double delay = -200, amplitude = 1000, minutes = 1, minimum = 0, maximum = 0;
    if (!cable.GetValue("bouncedelay", delay, minimum, maximum) ||
        !cable.GetValue("bounceampl", amplitude, minimum, maximum) ||
        !cable.GetValue("bouncedprocess", minutes, minimum, maximum)) {
        Fail("THE CABLE PARAMETERS LACK BOUNCEDELAY, BOUNCEAMPL OR BOUNCEDPROCESS");
        return;
    }
    std::string boardByBoard = "No", low, high;
    cable.GetText("bounceboardbyboard", boardByBoard, low, high);
    // Board by board, each record stacks one shot per board, taken while every other board is frozen.
    const bool eachBoardAlone = boardByBoard == "Yes" || boardByBoard == "YES" || boardByBoard == "yes";
    const auto processing = std::chrono::milliseconds(static_cast<long long>(std::max(minutes, 0.0) * 60000));

    CTestBoardDriver driver(host, TestRunChoice{.mode = TestRunMode::GeophoneBasic});
    {
        const std::scoped_lock lock(m_driverLock);
        m_driver = &driver;
    }
    if (stop.stop_requested())
        driver.AbortEvent().Set();
    if (driver.PrepareBounce(static_cast<float>(amplitude), m_services.phoneTest, m_services.triggerWait)) {
        host.ChangeParams([](CParams& params) { params.m_bIsLineTest = true; });
        if (m_services.bounceRunning)
            m_services.bounceRunning(true);
        // The boards settle on their block disarmed.
        if (!Sleep(m_services.pause, stop) && host.Disarm() && !Sleep(m_services.pause, stop)) {
            while (!stop.stop_requested()) {
                if (WaitForAny({&m_resume, &m_stopped}, kForever, stop) != 0)
                    break;
                m_processed.Reset();
                const CTestBoardDriver::BounceShot shot = driver.AcquireBounceRecord(eachBoardAlone);
                if (shot == CTestBoardDriver::BounceShot::Failed)
                    break;
                const bool triggered = shot == CTestBoardDriver::BounceShot::Triggered;
                if (triggered)
                    ++m_triggered;
                const bool answered = triggered && WaitForAny({&m_processed, &m_stopped}, processing, stop) == 0;
                if (stop.stop_requested()) {
                    // The record under way is let finish, so it is not cut off in the middle of its fit.
                    if (triggered && !answered)
                        m_processed.Wait(processing);
                    break;
                }
                ClearBoardsAfterBounce(stop);
            }
        }
    }
    driver.EndTest();
    if (m_services.bounceRunning)
        m_services.bounceRunning(false);
    const std::scoped_lock lock(m_driverLock);
    m_driver = nullptr;
}

void LineTestRun::ClearBoardsAfterBounce(std::stop_token stop)
{
    TestRunHost& host = m_services.host;
    const auto settled = [&] {
        while (host.AcquisitionBusy())
            if (Sleep(100ms, stop))
                return false;
        return !Sleep(m_services.settle, stop);
    };
    if (!settled())
        return;
    // Every channel takes the next record again.
    host.ChangeParams([](CParams& params) { params.m_iFreeze.fill(false); });
    host.Boards().SetFreezeChanls();
    if (!settled())
        return;
    host.Boards().ClearAcqMemory();
    Sleep(m_services.settle, stop);
}
