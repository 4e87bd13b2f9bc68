#include "diagnostics/instrument_tests/test_board_driver.h"

#include "core/operator/messages.h"
#include "model/config/init_info.h"

#include <fmt/printf.h>

namespace {

constexpr std::string_view kInvalidSignalBox = "TEST ABORTED: INVALID SIGNAL_TYPE LINE \nIN TEST SCRIPT FILE";
constexpr std::string_view kInvalidSignalLog = "*** INVALID SIGNAL_TYPE LINE IN TEST SCRIPT FILE\n";
constexpr std::string_view kBlockNotTaken = "UNABLE TO SET TEST BOARD PARAMETERS ON SEISMOGRAPH(S)";
constexpr int kMaxTriggerRetries = 10;
constexpr int kDefaultTriggerWaitMs = 7000;

float Number(const std::string& word)
{
    return static_cast<float>(std::atof(word.c_str()));
}

std::string WithEnd(std::string_view line)
{
    std::string text(line);
    text += '\n';
    return text;
}

} // namespace

CTestBoardDriver::CTestBoardDriver(TestRunHost& host, TestRunChoice choice)
    : CTestDriver(host, std::move(choice)),
      m_changes([this](const TestBoardBlock& block) { return m_host.Boards().SetTestBoardParam(block.Encode()); })
{}

CTestBoardDriver::~CTestBoardDriver()
{
    m_changes.Cancel();
}

bool CTestBoardDriver::SendBlock(const TestBoardBlock& block)
{
    m_blockSent = true;
    if (m_host.Boards().SetTestBoardParam(block.Encode()))
        return true;
    return Fail(fmt::sprintf("TEST ABORTED: %s", kBlockNotTaken), fmt::sprintf("*** %s\n", kBlockNotTaken));
}

bool CTestBoardDriver::InitTestSystems()
{
    m_systems = {};
    m_systems.testedChannels = m_testedChannels;
    m_systems.largestSystemChannels = 8;
    if (!m_choice.lastTestOnly)
        SetStatusText("Initializing Test System(s), \nPlease Wait...");
    return true;
}

bool CTestBoardDriver::SetAcqParms(std::string_view line, std::string& out)
{
    ResetBlock();
    m_changes.Clear();
    if (!RestoreBoardTestModes())
        return Fail("TEST ABORTED: CANNOT SET ACTIVE CHANNELS ON SEISMOGRAPH(S)",
                    "*** CANNOT SET ACTIVE CHANNELS ON SEISMOGRAPH(S)\n");
    return CTestDriver::SetAcqParms(line, out);
}

bool CTestBoardDriver::SetSineSignal(std::string_view line, std::string& out)
{
    SetStatusText("Setting Sine Signal on Test System(s)...");
    const std::vector<std::string> words = ScriptWords(line);
    const std::string_view kind = words.size() > 1 ? std::string_view(words[1]) : std::string_view();
    if (kind == "NONE") {
        m_block.signalType = TestBoardBlock::kNone;
        m_block.frequency = 0;
        m_block.sweep1 = 0;
        m_block.amplitude = 0;
        m_signalOn = false;
        return true;
    }
    if (kind == "SINE") {
        if (words.size() < 5)
            return Fail(kInvalidSignalBox, kInvalidSignalLog);
        const float frequency = Number(words[2]), amplitude = Number(words[3]);
        const int type = LeadingNumber(words[4]);
        m_block.amplitude = amplitude / 1000;
        m_block.frequency = frequency;
        m_block.signalType = type >= 1 && type <= 3 ? TestBoardBlock::kSine + type : TestBoardBlock::kSine;
        m_block.sweep1 = 0;
        m_signalOn = true;
        if (words.size() > 6) {
            // The record starts without the signal; the timed changes switch it on and off.
            const TestBoardBlock signal = m_block;
            if (m_changes.AddPair(signal, Number(words[5]), Number(words[6])))
                m_block.signalType = TestBoardBlock::kNone;
        }
        out = fmt::sprintf("SIGNAL_TYPE SINE %f %f %f %d\n", frequency, amplitude, 0.0, 8);
        return true;
    }
    if (kind == "SWEEP") {
        if (words.size() < 8)
            return Fail(kInvalidSignalBox, kInvalidSignalLog);
        m_block.sweep1 = LeadingNumber(words[2]);
        m_block.frequency = Number(words[3]);
        m_block.sweep3 = Number(words[4]);
        m_block.sweep4 = Number(words[5]);
        m_block.sweep5 = LeadingNumber(words[6]);
        m_block.amplitude = Number(words[7]) / 1000;
        m_block.signalType = TestBoardBlock::kSine;
        m_block.startAtTrigger = 1;
        m_block.startNow = 0;
        return true;
    }
    return true;
}

bool CTestBoardDriver::SetPulseSignal(std::string_view line, std::string& out)
{
    SetStatusText("Setting Pulse Signal on Test Boards...");
    const std::vector<std::string> words = ScriptWords(line);
    if (words.size() > 3)
        return Fail("TEST ABORTED: OLD FORMAT PULSE IN TEST SCRIPT FILE", kInvalidSignalLog);
    if (words.size() < 3)
        return Fail(kInvalidSignalBox, kInvalidSignalLog);
    const float amplitude = Number(words[2]);
    m_block.signalType = PulseSignalType(m_host.Params()->GetSampleIntervalNs());
    m_block.sweep1 = 0;
    m_block.startAtTrigger = 1;
    m_block.startNow = 0;
    m_block.amplitude = amplitude / 1000;
    out = fmt::sprintf("SIGNAL_TYPE PULSE 1 1 %f %f %d\n", amplitude, 0.0, 8);
    return true;
}

bool CTestBoardDriver::SetBounceSignal(std::string_view line, std::string& out)
{
    SetStatusText("Setting Bounce Signal on Test System(s)...");
    const std::vector<std::string> words = ScriptWords(line);
    // The drive in mV; half a volt when the line gives none.
    const float amplitude = words.size() > 2 ? Number(words[2]) : 500;
    m_block.signalType = TestBoardBlock::kBounce;
    m_block.amplitude = amplitude / 1000;
    m_block.sweep1 = 0;
    m_signalOn = true;
    // This driver runs only when every unit has its oscillator board: the analysis fits with the boards' drive. It
    // reads the amplitude from the word before that flag, so a line without one gets the boards' own.
    out = words.size() > 2 ? WithEnd(line) : fmt::sprintf("SIGNAL_TYPE BOUNCE %g\n", amplitude);
    out.insert(out.size() - 1, " 1");
    return true;
}

bool CTestBoardDriver::PrepareBounce(float millivolts, std::function<bool(bool on)> lineTest,
                                     std::optional<std::chrono::milliseconds> triggerWait)
{
    ResetBlock();
    std::string out;
    // Every output drives its line, and the inputs record what the lines answer.
    if (!SetDrivenChannels("DRIVE OUT 15", out) ||
        !SetBounceSignal(fmt::sprintf("SIGNAL_TYPE BOUNCE %g", millivolts), out))
        return false;
    m_lineTest = std::move(lineTest);
    m_waitForRecord = false;
    if (triggerWait)
        m_triggerWaitMs = static_cast<int>(triggerWait->count());
    return SendBlock(m_block);
}

CTestBoardDriver::BounceShot CTestBoardDriver::AcquireBounceRecord()
{
    // Each pass takes a record of its own: the flag would otherwise skip every shot after the first.
    m_recordAcquired = false;
    std::string out;
    if (!AcquireTestRecord("ANALYSIS BOUNCEFIT 14", out))
        return BounceShot::Failed;
    return m_recordAcquired ? BounceShot::Triggered : BounceShot::NotTriggered;
}

bool CTestBoardDriver::SetDrivenChannels(std::string_view line, std::string& out)
{
    SetStatusText("Setting Driven Channels on Test Boards...");
    out = WithEnd(line);
    const std::vector<std::string> words = ScriptWords(line);
    const std::string_view how = words.size() > 1 ? std::string_view(words[1]) : std::string_view();
    const std::string_view which = words.size() > 2 ? std::string_view(words[2]) : std::string_view();
    const auto wrongFormat = [this](std::string_view box) {
        return Fail(box, "*** WRONG FORMAT DRIVE STRING IN SCRIPT FILE\n");
    };
    if (how.starts_with("IN")) {
        if (which == "ALL")
            m_block.driveMask = 255;
        else if (which == "EVEN")
            m_block.driveMask = 170;
        else if (which == "ODD")
            m_block.driveMask = 85;
        else if (which.starts_with("NO"))
            m_block.driveMask = 0;
        m_block.outputDriveMask = m_block.outputDrive = 0;
        m_block.inputMask = 255;
        return SetBoardTestModes(ChannelMode::Data);
    }
    if (how.starts_with("OUT")) {
        int mask = -1;
        if (which == "ODD")
            mask = 5;
        else if (which == "EVEN")
            mask = 10;
        else if (which == "ALL")
            mask = 15;
        else if (!which.empty() && which.find_first_not_of("0123456789") == std::string_view::npos)
            mask = LeadingNumber(which) <= 15 ? LeadingNumber(which) : -1;
        if (mask < 0)
            return wrongFormat("TEST ABORTED: INCORRECT DRIVE OUT FORMAT");
        m_block.outputDriveMask = mask;
        m_block.inputMask = 0;
        m_block.outputDrive = 1;
        return SetBoardTestModes(ChannelMode::Inactive);
    }
    if (how.starts_with("DIFF"))
        return wrongFormat("TEST ABORTED: WRONG FORMAT DRIVE STRING IN SCRIPT FILE");
    if (how.starts_with("COMMON")) {
        m_block.outputDriveMask = m_block.driveMask = 0;
        m_block.inputMask = 255;
        m_block.outputDrive = 1;
        return true;
    }
    return Fail("TEST ABORTED: INVALID DRIVE STRING IN SCRIPT FILE", "*** INVALID DRIVE STRING IN SCRIPT FILE\n");
}

bool CTestBoardDriver::SetTerminationFlag(std::string_view line, std::string& out)
{
    out = WithEnd(line);
    const std::vector<std::string> words = ScriptWords(line);
    m_block.driveMask = words.size() > 1 ? LeadingNumber(words[1]) : 0;
    return true;
}

bool CTestBoardDriver::SetAdcHighPassFilter(std::string_view line, std::string& out)
{
    out = WithEnd(line);
    const std::vector<std::string> words = ScriptWords(line);
    const bool on = words.size() > 1 && (words[1].starts_with("ON") || words[1].starts_with("on"));
    m_host.ChangeParams([on](CParams& params) { params.m_bUseADC_HPFilter = on; });
    if (!m_host.Boards().SetAcqs())
        return Fail("TEST ABORTED: CANNOT SET ACQUISITION PARAMETERS ON SEISMOGRAPH(S)",
                    "*** CANNOT SET ACQUISITION PARAMETERS ON SEISMOGRAPH(S)\n");
    return true;
}

bool CTestBoardDriver::SetConnectInput(std::string_view line, std::string& out)
{
    out = WithEnd(line);
    const std::vector<std::string> words = ScriptWords(line);
    const std::string_view how = words.size() > 1 ? std::string_view(words[1]) : std::string_view();
    if (how == "EXTERNAL") {
        m_block.inputMask = 0;
        m_block.driveMask = 255;
    } else if (how == "INTERNAL") {
        m_block.inputMask = m_block.driveMask = 255;
    } else {
        m_block.inputMask = how == "EVEN" ? 170 : 85;
    }
    return true;
}

bool CTestBoardDriver::SetBoardTestModes(ChannelMode mode)
{
    if (m_savedPilot)
        return true;
    bool changed = false;
    const int count = ChannelCount();
    m_host.ChangeParams([&](CParams& params) {
        m_savedPilot = params.m_PilotChanl;
        params.m_PilotChanl = -1;
        for (int channel = 0; channel < count && channel < kMaxChannels; ++channel) {
            const ChannelMode before = params.m_iChanlMode[channel];
            if (before == ChannelMode::Aux || before == ChannelMode::Pilot || before == ChannelMode::Wacker) {
                m_changedModes.emplace_back(channel, before);
                params.m_iChanlMode[channel] = mode;
                changed = true;
            }
        }
        params.BuildDeadChannelList();
    });
    if (changed && !m_host.Boards().SetActiveChanls())
        return Fail("TEST ABORTED: CANNOT SET ACTIVE CHANNELS ON SEISMOGRAPH(S)",
                    "*** CANNOT SET ACTIVE CHANNELS ON SEISMOGRAPH(S)\n");
    return true;
}

bool CTestBoardDriver::RestoreBoardTestModes()
{
    if (!m_savedPilot)
        return true;
    m_host.ChangeParams([&](CParams& params) {
        params.m_PilotChanl = *m_savedPilot;
        for (const auto& [channel, mode] : m_changedModes)
            params.m_iChanlMode[channel] = mode;
        params.BuildDeadChannelList();
    });
    m_savedPilot.reset();
    const bool changed = !std::exchange(m_changedModes, {}).empty();
    return !changed || m_host.Boards().SetActiveChanls();
}

bool CTestBoardDriver::AcquireTestRecord(std::string_view line, std::string& out)
{
    out = WithEnd(line);
    const std::vector<std::string> words = ScriptWords(line);
    const std::string_view name = words.size() > 1 ? std::string_view(words[1]) : std::string_view();
    // These analyses read the record that is there already; the DSP self-test ones acquire nothing.
    if (m_recordAcquired || name.starts_with("DO_") || name.starts_with("DUMP_FFT") || name.starts_with("DSP_COEF") ||
        name.starts_with("TRIG_TBL"))
        return true;
    m_newData.Reset();
    SetStatusText("Arming Seismograph(s)...");
    if (m_preAcquisitionPauseMs >= 0 && !SleepUnlessAborted(std::chrono::milliseconds(m_preAcquisitionPauseMs)))
        return true;
    if (PollAbort())
        return true;
    return AcquireShots();
}

bool CTestBoardDriver::AcquireShots()
{
    // The boards settle at a new sample rate before the first trigger.
    if (const Clock::time_point now = Clock::Now();
        now < m_earliestTrigger &&
        !SleepUnlessAborted(std::chrono::duration_cast<std::chrono::milliseconds>(m_earliestTrigger - now)))
        return true;
    for (int retry = 0;;) {
        SetStatusText("Acquiring Data...");
        if (!SendBlock(m_block))
            return false;
        if (m_lineTest && !m_lineTest(true))
            Log("*** CANNOT SWITCH THE SEISMOGRAPH(S) INTO THE PHONE TEST\n");
        // The oscillators settle on their new block before the trigger.
        const std::chrono::milliseconds triggerWait(m_triggerWaitMs < 0 ? kDefaultTriggerWaitMs : m_triggerWaitMs);
        if (!SleepUnlessAborted(triggerWait))
            return true;
        m_newData.Reset();
        const std::optional<Clock::time_point> trigger = m_host.ManualShot();
        if (!trigger)
            Log("*** UNABLE TO TRIGGER SEISMOGRAPH(S)\n");
        m_changes.Start(trigger.value_or(Clock::Now()));
        m_recordAcquired = true;
        const ParamsSnapshot params = m_host.Params();
        if (!SleepUnlessAborted(
                std::chrono::milliseconds(static_cast<long long>(params->GetRecordLengthSec() * 1000)))) {
            m_changes.Cancel();
            return true;
        }
        if (!m_waitForRecord) {
            m_changes.Cancel();
            return true;
        }
        const Wait wait = WaitForNewData(NewDataTimeout(*params));
        m_changes.Cancel();
        if (wait == Wait::Aborted)
            return true;
        if (!m_changes.AllSent()) {
            return Fail(fmt::sprintf("TEST ABORTED: %s", kBlockNotTaken), fmt::sprintf("*** %s\n", kBlockNotTaken));
        }
        if (wait == Wait::NewData) {
            WaitAtLeast(0ms);
            return true;
        }
        Log(fmt::sprintf("*** SEISMOGRAPH(S) TRIGGER TIME OUT, RETRY %d\n", ++retry));
        if (retry >= kMaxTriggerRetries)
            return Fail({}, "*** UNABLE TO TRIGGER SEISMOGRAPH(S), RETRY TIMEOUT\n");
    }
}

void CTestBoardDriver::EndTest()
{
    // No change may reach the boards after their block is cleared.
    m_changes.Clear();
    if (const auto lineTest = std::exchange(m_lineTest, {}))
        lineTest(false);
    if (std::exchange(m_blockSent, false)) {
        ResetBlock();
        m_block.inputMask = 0;
        if (!m_host.Boards().SetTestBoardParam(m_block.Encode()))
            Fail(fmt::sprintf("TEST ABORTED: %s", kBlockNotTaken), fmt::sprintf("*** %s\n", kBlockNotTaken));
    }
    if (!RestoreBoardTestModes())
        Fail("TEST ABORTED: CANNOT SET ACTIVE CHANNELS ON SEISMOGRAPH(S)",
             "*** CANNOT SET ACTIVE CHANNELS ON SEISMOGRAPH(S)\n");
    CTestDriver::EndTest();
}
