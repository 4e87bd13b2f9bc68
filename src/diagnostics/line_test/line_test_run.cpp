#include "diagnostics/line_test/line_test_run.h"

#include "diagnostics/instrument_tests/run_settings.h"
#include "model/config/init_info.h"

#include <fmt/printf.h>

namespace {

// The line test's record: 1024 samples at 250 us from 10 ms before the trigger, taken one at a time and not saved.
constexpr int kRecordSamples = 1024;
constexpr int kDelayMs = -10;
constexpr std::chrono::milliseconds kExtraWait{12000};

void SetLineTestValues(CParams& params, const CInitInfo& config)
{
    SetTestValues(params, 1);
    params.m_nSRateNdx = AcquisitionParams::kDefaultSampleRateIndex;
    params.m_nRecordLen = params.m_nAcqLen = kRecordSamples;
    params.m_bUseADC_HPFilter = true;
    params.m_nClateMode = StackMode::Replace;
    params.m_nDelay = kDelayMs;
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

bool LineTestRun::Fail(const std::string& what)
{
    if (m_services.notify)
        m_services.notify(fmt::sprintf("LINE TEST ABORTED: %s", what), fmt::sprintf("*** %s\n", what));
    return false;
}

bool LineTestRun::Open()
{
    if (IsRunning())
        return true;
    if (!m_saved)
        m_saved = *m_services.host.Params();
    if (!SetTestParameters()) {
        Restore();
        return false;
    }
    m_stopped.Reset();
    m_ended = false;
    m_worker = std::jthread([this](std::stop_token stop) { ShootingLoop(stop); });
    return true;
}

bool LineTestRun::SetTestParameters()
{
    TestRunHost& host = m_services.host;
    host.ChangeParams([&](CParams& params) { SetLineTestValues(params, host.Config()); });
    TestBoards& boards = host.Boards();
    if (!boards.SetAcqs())
        return Fail("CANNOT SET ACQUISITION PARAMETERS FOR LINE TEST");
    if (!boards.SetPreampGains())
        return Fail("CANNOT SET PREAMP GAINS FOR LINE TEST");
    if (m_saved->m_bNoiseSuppression && !boards.SetNoiseSuppression())
        return Fail("CANNOT SET NOISE SUPPRESSION OFF FOR LINE TEST");
    if (!m_saved->m_bAutoArm && !boards.SetAutoArm())
        return Fail("CANNOT SET AUTO ARM ON FOR LINE TEST");
    // These two only warn: the test runs on the boards' own trigger settings.
    const auto warn = [this](bool sent, const std::string& what) {
        if (!sent && m_services.notify)
            m_services.notify(fmt::sprintf("TEST ABORTED: %s", what), fmt::sprintf("*** %s\n", what));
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
    m_ended = true;
}

void LineTestRun::RequestStop()
{
    m_worker.request_stop();
    m_stopped.Set();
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
        if (!sent && m_services.notify)
            m_services.notify(fmt::sprintf("TEST ABORTED: %s", what), fmt::sprintf("*** %s\n", what));
    };
    report(boards.SetAcqs(), "CANNOT SET OLD ACQUISITION PARAMETERS");
    report(boards.SetPreampGains(), "CANNOT SET OLD PREAMP GAINS FOR LINE TEST");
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
