#include "diagnostics/instrument_tests/test_board_driver.h"

#include "core/operator/messages.h"
#include "model/config/init_info.h"

#include <cmath>
#include <fmt/printf.h>

namespace {

constexpr std::string_view kInvalidSignalBox = "TEST ABORTED: INVALID SIGNAL_TYPE LINE \nIN TEST SCRIPT FILE";
constexpr std::string_view kInvalidSignalLog = "*** INVALID SIGNAL_TYPE LINE IN TEST SCRIPT FILE\n";
constexpr std::string_view kBlockNotTaken = "UNABLE TO SET TEST BOARD PARAMETERS ON SEISMOGRAPH(S)";
constexpr std::string_view kChangeLate = "SIGNAL CHANGE NOT SENT WITHIN THE RECORD";
constexpr int kMaxTriggerRetries = 10;
constexpr int kDefaultTriggerWaitMs = 7000;
// A board whose shot did not reach the stack is shot again, this often at most.
constexpr int kMaxBoardRetries = 5;
constexpr std::chrono::milliseconds kBoardsSettle{5000};
constexpr std::chrono::milliseconds kMemorySettle{2000};

bool IsYes(std::string_view word)
{
    return word == "Yes" || word == "YES" || word == "yes";
}

bool IsNo(std::string_view word)
{
    return word == "No" || word == "NO" || word == "no";
}

float Number(const std::string& word)
{
    return static_cast<float>(std::atof(word.c_str()));
}

} // namespace

struct CTestBoardDriver::StackSettings {
    explicit StackSettings(const CParams& params)
        : stackLimit(params.m_nStackLim), autoSave(params.m_bAutoSave), autoArm(params.m_bAutoArm),
          sendEveryShot(params.m_bSendEveryShots), unstackDelay(params.m_iUnstackDelay),
          polarityPositive(params.m_bStackPolarityPositive), stackPilot(params.m_bStackPilot),
          autoUnstack(params.m_bAutoUnstack), frozen(params.m_iFreeze)
    {}
    void GiveBack(CParams& params) const
    {
        params.m_nStackLim = stackLimit;
        params.m_bAutoSave = autoSave;
        params.m_bAutoArm = autoArm;
        params.m_bSendEveryShots = sendEveryShot;
        params.m_iUnstackDelay = unstackDelay;
        params.m_bStackPolarityPositive = polarityPositive;
        params.m_bStackPilot = stackPilot;
        params.m_bAutoUnstack = autoUnstack;
        params.m_iFreeze = frozen;
    }

    int stackLimit;
    bool autoSave, autoArm, sendEveryShot;
    int unstackDelay;
    bool polarityPositive, stackPilot, autoUnstack;
    PerChannel<bool> frozen;
};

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
    return Abort(kBlockNotTaken);
}

bool CTestBoardDriver::SendBlockTo(const TestBoardBlock& block, const Board& board)
{
    m_blockSent = true;
    if (m_host.Boards().SetTestBoardParamTo(block.Encode(), board.line, board.board))
        return true;
    return Abort(kBlockNotTaken);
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
    out = words.size() > 2 ? WithLineEnd(line) : fmt::sprintf("SIGNAL_TYPE BOUNCE %g\n", amplitude);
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

CTestBoardDriver::BounceShot CTestBoardDriver::AcquireBounceRecord(bool boardByBoard)
{
    m_boardByBoard = boardByBoard;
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
    out = WithLineEnd(line);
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
    out = WithLineEnd(line);
    const std::vector<std::string> words = ScriptWords(line);
    m_block.driveMask = words.size() > 1 ? LeadingNumber(words[1]) : 0;
    return true;
}

bool CTestBoardDriver::SetAdcHighPassFilter(std::string_view line, std::string& out)
{
    out = WithLineEnd(line);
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
    out = WithLineEnd(line);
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

bool CTestBoardDriver::StoreTestBoardParams(std::string_view line, std::string& out)
{
    out.clear();
    const std::vector<std::string> words = ScriptWords(line);
    const std::string_view which = words.size() > 1 ? std::string_view(words[1]) : std::string_view();
    if (which == "ACTIVE") {
        m_activeBlock = m_block;
        m_boardByBoard = true;
        return true;
    }
    if (which == "PASSIVE") {
        m_passiveBlock = m_block;
        return true;
    }
    return false;
}

bool CTestBoardDriver::SetBoardByBoard(std::string_view line, std::string& out)
{
    out.clear();
    const std::vector<std::string> words = ScriptWords(line);
    const std::string_view which = words.size() > 1 ? std::string_view(words[1]) : std::string_view();
    if (IsYes(which) || IsNo(which)) {
        m_boardByBoard = IsYes(which);
    } else {
        // The cable set decides; without the entry, the record is taken at once.
        std::string text = "No", low, high;
        m_host.Params()->m_CableParams.GetText("bounceboardbyboard", text, low, high);
        m_boardByBoard = IsYes(text);
    }
    m_activeBlock.reset();
    m_passiveBlock.reset();
    return true;
}

std::vector<CTestBoardDriver::Board> CTestBoardDriver::ActiveBoards() const
{
    const CInitInfo& config = m_host.Config();
    const ParamsSnapshot params = m_host.Params();
    std::vector<Board> boards;
    int channel = 0;
    for (int line = 0; line < config.GetNumLines(); ++line)
        for (int place = 0; place < config.GetNumBoardsOnLine(line); ++place) {
            const int count = std::max(config.m_Lines[line].m_Boards[place].m_nChannels, 0);
            const Board board{
                .line = line, .board = place, .first = channel, .end = std::min(channel + count, kMaxChannels)};
            channel = board.end;
            for (int index = board.first; index < board.end; ++index)
                if (params->m_iChanlMode[index] != ChannelMode::Inactive) {
                    boards.push_back(board);
                    break;
                }
        }
    return boards;
}

bool CTestBoardDriver::FreezeAllBut(const std::optional<Board>& shot)
{
    const int count = std::min(ChannelCount(), kMaxChannels);
    m_host.ChangeParams([&](CParams& params) {
        for (int channel = 0; channel < count; ++channel)
            params.m_iFreeze[channel] = !shot || channel < shot->first || channel >= shot->end;
    });
    if (m_host.Boards().SetFreezeChanls())
        return true;
    return Fail("TEST ABORTED: CANNOT SET FREEZE CHANNELS ON SEISMOGRAPH(S)",
                "*** CANNOT SET FREEZE CHANNELS ON SEISMOGRAPH(S)\n");
}

bool CTestBoardDriver::SendBoardBlocks(const Board& board)
{
    // The board shot carries the active signal; with a passive one stored, every other board carries that.
    if (m_activeBlock && m_passiveBlock && !SendBlock(*m_passiveBlock))
        return false;
    return SendBlockTo(*m_activeBlock, board);
}

bool CTestBoardDriver::AcquireBoardByBoard(bool wait)
{
    const std::vector<Board> boards = ActiveBoards();
    TestBoards& commands = m_host.Boards();
    if (!m_savedStack)
        m_savedStack = std::make_unique<StackSettings>(*m_host.Params());
    commands.ClearAcqMemory();
    // One shot per board and a last one with every board frozen make the stack: only a complete stack is saved.
    const int shots = static_cast<int>(boards.size()) + 1;
    m_host.ChangeParams([shots](CParams& params) {
        params.m_nStackLim = shots;
        params.m_bAutoSave = params.m_bAutoArm = true;
        params.m_bSendEveryShots = false;
        params.m_iUnstackDelay = 0;
        params.m_bStackPolarityPositive = true;
        params.m_bStackPilot = params.m_bAutoUnstack = false;
    });
    bool result = true;
    // The stack limit goes with the auto save.
    if (!commands.SetAutoArm() || !commands.SetAutoSave()) {
        result = Fail("TEST ABORTED: UNABLE TO SET SEISMOGRAPH(S) FOR BOARD BY BOARD ACQUISITION",
                      "*** TEST ABORTED: UNABLE TO SET SEISMOGRAPH(S) FOR BOARD BY BOARD ACQUISITION\n");
    }
    m_newData.Reset();
    SetStatusText("Arming Seismograph(s)...");
    const ParamsSnapshot params = m_host.Params();
    const std::chrono::milliseconds pause(
        std::max(0LL, params->m_nDelay + std::llround(params->GetAcqLengthSec() * 1000)));
    if (!m_activeBlock)
        m_activeBlock = m_block;
    if (result)
        result = ShootBoardByBoard(boards, pause);
    m_changes.Cancel();
    m_activeBlock.reset();
    m_passiveBlock.reset();
    m_boardByBoard = false;
    if (!wait)
        return result;
    if (result && !m_aborted) {
        const auto recordMs = std::chrono::milliseconds(std::llround(params->GetRecordLengthSec() * 1000));
        if (WaitForNewData(NewDataTimeout(*params) - recordMs + pause) == Wait::TimedOut) {
            Log("*** SEISMOGRAPH(S) NEW DATA TIME OUT, GIVING UP.\n");
            result = false;
        }
    }
    return RestoreStackSettings() && result;
}

bool CTestBoardDriver::ShootBoardByBoard(const std::vector<Board>& boards, std::chrono::milliseconds pause)
{
    const int shots = static_cast<int>(boards.size()) + 1;
    const auto shoot = [&](int shot) {
        WaitAtLeast(kBoardsSettle);
        m_host.RefreshParameterDisplay();
        if (!m_host.ManualShot())
            Log("*** UNABLE TO TRIGGER SEISMOGRAPH(S)\n");
        SetStatusText(fmt::sprintf("Acquiring Data: shot %d of %d", shot, shots));
    };
    for (std::size_t index = 0, retries = 0; index < boards.size();) {
        if (PollAbort() || m_aborted)
            return true;
        const Board& board = boards[index];
        if (!SendBoardBlocks(board))
            return false;
        if (m_lineTest && !m_host.Boards().SetPhoneTest(true, board.line, board.board))
            Log("*** CANNOT SWITCH THE SEISMOGRAPH(S) INTO THE PHONE TEST\n");
        if (!FreezeAllBut(board))
            return false;
        const int before = m_host.Params()->m_iStackCount.Get();
        shoot(static_cast<int>(index) + 1);
        const bool paused = SleepUnlessAborted(pause);
        if (m_lineTest)
            m_host.Boards().SetPhoneTest(false, board.line, board.board);
        if (!paused)
            return true;
        if (m_host.Params()->m_iStackCount.Get() == before && retries < kMaxBoardRetries) {
            ++retries;
            continue;
        }
        retries = 0;
        ++index;
    }
    // The last shot, with every board frozen, completes the stack.
    m_changes.Cancel();
    if (!FreezeAllBut(std::nullopt))
        return false;
    WaitAtLeast(kBoardsSettle);
    const int delay = m_host.Params()->m_nDelay;
    if (!SleepUnlessAborted(std::chrono::milliseconds(m_lineTest && delay < 0 ? -delay : 1000)))
        return true;
    shoot(shots);
    WaitAtLeast(0ms);
    m_recordAcquired = true;
    SleepUnlessAborted(pause);
    return true;
}

bool CTestBoardDriver::RestoreStackSettings()
{
    if (!m_savedStack)
        return true;
    const std::unique_ptr<StackSettings> saved = std::move(m_savedStack);
    TestBoards& commands = m_host.Boards();
    const auto report = [this](bool sent, std::string_view what) { return sent || Abort(what); };
    // The boards let go of the stack with every channel taking part again, and then take the survey's stacking.
    m_host.ChangeParams([](CParams& params) { params.m_iFreeze.fill(false); });
    bool restored = report(commands.SetFreezeChanls(), "CANNOT SET FREEZE CHANNEL BACK ON SEISMOGRAPH(S)");
    Clock::Sleep(kMemorySettle);
    WaitAtLeast(0ms);
    commands.ClearAcqMemory();
    Clock::Sleep(kMemorySettle);
    m_host.ChangeParams([&saved](CParams& params) { saved->GiveBack(params); });
    restored = report(commands.SetAutoSave(), "UNABLE TO RESET SEISMOGRAPH(S) AUTO SAVE") && restored;
    restored = report(commands.SetAutoArm(), "CANNOT SET AUTO ARM BACK ON SEISMOGRAPH(S)") && restored;
    restored = report(commands.SetFreezeChanls(), "CANNOT SET FREEZE CHANNEL BACK ON SEISMOGRAPH(S)") && restored;
    m_armed = false;
    WaitAtLeast(0ms);
    return restored;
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
    out = WithLineEnd(line);
    const std::vector<std::string> words = ScriptWords(line);
    const std::string_view name = words.size() > 1 ? std::string_view(words[1]) : std::string_view();
    if (m_boardByBoard)
        return AcquireBoardByBoard(m_waitForRecord);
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
        const Clock::time_point triggered = trigger.value_or(Clock::Now());
        m_changes.Start(triggered);
        m_recordAcquired = true;
        const ParamsSnapshot params = m_host.Params();
        const std::chrono::milliseconds recordLength(static_cast<long long>(params->GetRecordLengthSec() * 1000));
        if (!SleepUnlessAborted(recordLength)) {
            m_changes.Cancel();
            return true;
        }
        // The record is over: a change that was not sent by then is missing from it, and a record judged without
        // its signal change would pass a fault. One sent in time counts, however late the boards answer it.
        const TimedChanges::Outcome changes = m_changes.Finish(triggered + recordLength);
        if (changes == TimedChanges::Outcome::Refused)
            return Abort(kBlockNotTaken);
        const Wait wait = m_waitForRecord ? WaitForNewData(NewDataTimeout(*params)) : Wait::NewData;
        if (wait == Wait::Aborted)
            return true;
        if (wait == Wait::NewData) {
            if (changes == TimedChanges::Outcome::Late)
                return Abort(kChangeLate);
            if (m_waitForRecord)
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
    RestoreStackSettings();
    if (std::exchange(m_blockSent, false)) {
        ResetBlock();
        m_block.inputMask = 0;
        if (!m_host.Boards().SetTestBoardParam(m_block.Encode()))
            Abort(kBlockNotTaken);
    }
    if (!RestoreBoardTestModes())
        Fail("TEST ABORTED: CANNOT SET ACTIVE CHANNELS ON SEISMOGRAPH(S)",
             "*** CANNOT SET ACTIVE CHANNELS ON SEISMOGRAPH(S)\n");
    CTestDriver::EndTest();
}
