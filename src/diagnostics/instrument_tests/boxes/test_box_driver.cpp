#include "diagnostics/instrument_tests/boxes/test_box_driver.h"

#include "core/operator/messages.h"
#include "diagnostics/instrument/script/channel_list.h"
#include "model/config/init_info.h"

#include <fmt/printf.h>

namespace {

constexpr auto kStabilizeTime = 300s;
constexpr int kMaxTriggerRetries = 10;
constexpr std::string_view kInvalidSignalBox = "TEST ABORTED: INVALID SIGNAL_TYPE LINE \nIN TEST SCRIPT FILE";
constexpr std::string_view kInvalidSignalLog = "*** INVALID SIGNAL_TYPE LINE IN TEST SCRIPT FILE\n";

std::string WithLineEnd(std::string_view line)
{
    std::string text(line);
    if (text.empty() || text.back() != '\n')
        text += '\n';
    return text;
}

} // namespace

CTestBoxDriver::CTestBoxDriver(TestRunHost& host, TestRunChoice choice) : CTestDriver(host, std::move(choice)) {}

CTestBoxDriver::~CTestBoxDriver() = default;

bool CTestBoxDriver::InitTestSystems()
{
    if (m_choice.lastTestOnly)
        return true;
    // The box port may be the port of the serial strings or of the event trigger, which give theirs up for the run.
    m_host.TakeSerialPorts();
    m_portsTaken = true;
    m_chain = std::make_unique<TestBoxChain>(
        m_host.Config().m_nSerialTBPort,
        BoxReports{.fail = [this](std::string_view box, std::string_view log) { Fail(box, log); },
                   .status = [this](std::string_view text) { SetStatusText(text); },
                   .log = [this](std::string_view line) { Log(line); },
                   .ask =
                       [](std::string_view question) {
                           return SendMessageBox(question, {BoxButtons::YesNo, BoxIcon::Question}) == BoxAnswer::Yes;
                       }});
    std::vector<bool> untested = m_notTested;
    if (!m_chain->Init(ChannelCount(), untested))
        return false;
    m_notTested = untested;
    m_systems = m_chain->Layout();
    m_testedChannels = m_systems.testedChannels;
    return true;
}

bool CTestBoxDriver::SetSineSignal(std::string_view line, std::string& out)
{
    const std::vector<std::string> words = ScriptWords(line);
    // The boxes make sines and pulses only; a NONE line names a frequency and amplitude as a SINE line does.
    if (words.size() < 4 || words[1] == "SWEEP")
        return Fail(kInvalidSignalBox, kInvalidSignalLog);
    if (!m_chain->SetSine(words[2], words[3], out))
        return false;
    m_signalOn = true;
    return true;
}

bool CTestBoxDriver::SetPulseSignal(std::string_view line, std::string& out)
{
    const std::vector<std::string> words = ScriptWords(line);
    if (words.size() < 5)
        return Fail("TEST ABORTED: INVALID SIGNAL_TYPE LINE IN TEST SCRIPT FILE", kInvalidSignalLog);
    if (!m_chain->SetPulse(words[2], words[3], words[4], out))
        return false;
    m_signalOn = false;
    return true;
}

bool CTestBoxDriver::SetDrivenChannels(std::string_view line, std::string& out)
{
    SetStatusText("Setting Driven Channels on Test System(s)...");
    out = WithLineEnd(line);
    const std::vector<std::string> words = ScriptWords(line);
    const std::string_view how = words.size() > 1 ? std::string_view(words[1]) : std::string_view();
    const int mode = how.starts_with("DIFF") ? 0 : how.starts_with("COMMON") ? 1 : -1;
    if (mode < 0)
        return Fail("TEST ABORTED: INVALID DRIVE STRING IN SCRIPT FILE", "*** INVALID DRIVE STRING IN SCRIPT FILE\n");
    const std::string_view list = line.substr(line.find(words[1]) + words[1].size());
    const std::optional<ChannelList> driven =
        ParseChannelList(list.substr(std::min(list.find_first_not_of(" \t"), list.size())));
    if (!driven)
        return Fail("TEST ABORTED: ERROR IN SETTING DRIVEN CHANNELS", "*** ERROR IN SETTING DRIVEN CHANNELS\n");
    // The channels that are left undriven are terminated on the boards, or none are.
    m_host.Boards().SetTestRelay(driven->rest.starts_with("TERM") ? m_chain->TerminationWord(driven->channels) : 0);
    return m_chain->SetDrive(mode, driven->channels);
}

bool CTestBoxDriver::AcquireTestRecord(std::string_view line, std::string& out)
{
    out = WithLineEnd(line);
    const std::vector<std::string> words = ScriptWords(line);
    const std::string_view name = words.size() > 1 ? std::string_view(words[1]) : std::string_view();
    // These analyses read the record that is there already; the DSP self-test ones acquire nothing.
    if (m_recordAcquired || name.starts_with("DO_") || name.starts_with("DUMP_FFT") || name.starts_with("DSP_COEF") ||
        name.starts_with("TRIG_TBL"))
        return true;
    if (name == "NOISE") {
        m_chain->SwitchOscillatorsOff();
        m_signalOn = false;
    }
    m_newData.Reset();
    if (m_preAcquisitionPauseMs >= 0 && !SleepUnlessAborted(std::chrono::milliseconds(m_preAcquisitionPauseMs)))
        return true;
    if (PollAbort())
        return true;
    return AcquireShot(name);
}

bool CTestBoxDriver::AcquireShot(std::string_view analysis)
{
    // With the signal on, a gain wants the oscillator closer than the other analyses.
    const unsigned mask = m_signalOn ? 3 : 0x20;
    const unsigned threshold = !m_signalOn ? 0 : analysis.starts_with("GAIN") ? 1 : 2;
    for (int retry = 0;;) {
        if (!m_chain->Stabilize(mask, threshold, m_signalOn, kStabilizeTime, [this] { return PollAbort(); }))
            return IsAborted();
        if (const Clock::time_point now = Clock::Now();
            now < m_earliestTrigger &&
            !SleepUnlessAborted(std::chrono::duration_cast<std::chrono::milliseconds>(m_earliestTrigger - now)))
            return true;
        SetStatusText("Acquiring Data...");
        const bool armedHere = !m_host.IsArmed() && m_host.Arm();
        m_newData.Reset();
        if (!m_chain->Trigger()) {
            if (armedHere)
                m_host.Disarm();
            return false;
        }
        m_recordAcquired = true;
        const ParamsSnapshot params = m_host.Params();
        if (!SleepUnlessAborted(std::chrono::milliseconds(static_cast<long long>(params->GetRecordLengthSec() * 1000))))
            return true;
        const Wait wait = WaitForNewData(NewDataTimeout(*params));
        if (armedHere)
            m_host.Disarm();
        if (wait == Wait::Aborted)
            return true;
        if (wait == Wait::NewData) {
            m_earliestTrigger = Clock::Now() + 1s;
            return true;
        }
        Log(fmt::sprintf("*** SEISMOGRAPH(S) TRIGGER TIME OUT, RETRY %d\n", ++retry));
        if (retry >= kMaxTriggerRetries)
            return Fail({}, "*** UNABLE TO TRIGGER SEISMOGRAPH(S), RETRY TIMEOUT\n");
    }
}

void CTestBoxDriver::GiveBackSerialPorts()
{
    if (!std::exchange(m_portsTaken, false))
        return;
    const TakenPorts failed = m_host.GiveBackSerialPorts();
    constexpr std::string_view kStringsLog = "*** UNABLE TO REOPEN COMMUNICATION PORT FOR SERIAL STRING INPUT/OUTPUT\n";
    if (failed.input)
        Fail("TEST ABORTED: UNABLE TO REOPEN COMMUNICATION PORT \nFOR SERIAL INPUT STRING INPUT/OUTPUT", kStringsLog);
    if (failed.output)
        Fail("TEST ABORTED: UNABLE TO REOPEN COMMUNICATION PORT \nFOR SERIAL OUTPUT STRING INPUT/OUTPUT", kStringsLog);
    if (failed.eventTrigger) {
        Fail("TEST ABORTED: UNABLE TO REOPEN COMMUNICATION PORT \nFOR EVENT TRIGGER SERIAL OUTPUT",
             "*** UNABLE TO REOPEN COMMUNICATION PORT FOR EVENT TRIGGER SERIAL OUTPUT\n");
        DropSavedEventTrigger();
    }
}

void CTestBoxDriver::EndTest()
{
    if (m_chain)
        m_chain->SetProductionMode();
    m_chain.reset();
    GiveBackSerialPorts();
    CTestDriver::EndTest();
}
