#include "diagnostics/instrument_tests/test_driver.h"

#include "core/files/file_helpers.h"
#include "core/files/folders.h"
#include "core/operator/frame_messages.h"
#include "core/operator/messages.h"
#include "diagnostics/instrument/script/channel_list.h"
#include "diagnostics/instrument/script/filter_name.h"
#include "diagnostics/instrument_tests/run_settings.h"
#include "diagnostics/instrument_tests/untested_channels.h"
#include "model/config/init_info.h"
#include "platform/drives.h"
#include "widgets/common/progress_dialogs.h"

#include <bit>
#include <fmt/printf.h>

namespace {

constexpr std::string_view kInvalidLine = "INVALID  TEST IN SCRIPT FILE";

// The settle time of the boards at a new sample rate, by rate index.
std::chrono::milliseconds SettleTime(int rateIndex)
{
    constexpr std::array<int, 11> kSettleMs{5000, 5000, 5000, 5000, 5000, 5000, 5000, 5000, 7000, 10000, 15000};
    return std::chrono::milliseconds(kSettleMs[std::clamp(rateIndex, 0, 10)]);
}

} // namespace

// Keywords are compared over their own length, in this order, so that SIGNAL_TYPE NONE reaches the sine step.
struct CTestDriver::DispatchEntry {
    std::string_view keyword;
    Step step;
};

CTestDriver::CTestDriver(TestRunHost& host, TestRunChoice choice) : m_host(host), m_choice(std::move(choice)) {}

CTestDriver::~CTestDriver() = default;

std::string CTestDriver::TestResultsFolder()
{
    return MakeParamsFilePath("TestResults");
}

std::string CTestDriver::AnalysisScriptPath() const
{
    return MakeFolderFilePath(TestResultsFolder(), kAnalysisScriptName);
}

void CTestDriver::WithProgress(const std::function<void(CProgressDlg&)>& action) const
{
    if (m_progress)
        action(*m_progress);
}

void CTestDriver::DropSavedEventTrigger()
{
    if (m_saved && m_saved->m_triggerMode == TriggerMode::AdvancedSelf)
        m_saved->m_triggerMode = TriggerMode::Standard;
}

bool CTestDriver::PollAbort()
{
    if (m_abort.IsSet()) {
        m_abort.Reset();
        m_aborted = true;
    }
    return m_aborted;
}

void CTestDriver::SetStatusText(std::string_view text)
{
    WithProgress([&](CProgressDlg& dialog) { dialog.PostText(std::string(text)); });
}

void CTestDriver::SetProgressCaption(std::string_view text)
{
    WithProgress([&](CProgressDlg& dialog) { dialog.PostCaption(std::string(text)); });
}

void CTestDriver::HideCancel()
{
    WithProgress([](CProgressDlg& dialog) { dialog.PostShowCancel(false); });
}

void CTestDriver::ShowCancel()
{
    WithProgress([](CProgressDlg& dialog) { dialog.PostShowCancel(true); });
}

TestAnalysisDriver::Wait CTestDriver::WaitForNewData(std::chrono::milliseconds timeout)
{
    const std::optional<std::size_t> which = WaitForAny({&m_newData, &m_abort}, timeout);
    if (!which)
        return Wait::TimedOut;
    if (*which == 1) {
        m_aborted = true;
        return Wait::Aborted;
    }
    return Wait::NewData;
}

bool CTestDriver::Fail(std::string_view box, std::string_view log)
{
    if (!box.empty())
        SendMessageBox(box, {BoxButtons::Ok, BoxIcon::Error});
    Log(log);
    return false;
}

bool CTestDriver::FailOnBoards(std::string_view box, std::string_view log)
{
    std::string logged(log);
    for (const std::string& silence : m_host.Boards().Unanswered())
        logged += fmt::sprintf("*** %s\n", silence);
    return Fail(WithUnanswered(std::string(box), m_host.Boards()), logged);
}

bool CTestDriver::Abort(std::string_view what)
{
    return Fail(fmt::sprintf("TEST ABORTED: %s", what), fmt::sprintf("*** %s\n", what));
}

void CTestDriver::Log(std::string_view line)
{
    PostLogLine(line);
}

bool CTestDriver::SleepUnlessAborted(std::chrono::milliseconds time)
{
    if (m_abort.Wait(time)) {
        m_aborted = true;
        return false;
    }
    return !m_aborted;
}

void CTestDriver::WaitAtLeast(std::chrono::milliseconds time)
{
    const Clock::time_point end = Clock::Now() + time;
    while (m_host.AcquisitionBusy() && !m_aborted)
        Clock::Sleep(50ms);
    if (const Clock::time_point now = Clock::Now(); now < end)
        SleepUnlessAborted(std::chrono::duration_cast<std::chrono::milliseconds>(end - now));
}

std::chrono::milliseconds CTestDriver::NewDataTimeout(const CParams& params) const
{
    const long long samples = params.m_nRecordLen;
    const long long factor = m_host.Config().m_nTransferTimeFactor;
    return std::chrono::milliseconds(ChannelCount() * samples * 8 / 200 + 20000 + factor * samples * 8 / 500 +
                                     static_cast<long long>(params.GetRecordLengthSec() * 1000));
}

int CTestDriver::ChannelCount() const
{
    return m_host.Config().GetTotalChannels();
}

bool CTestDriver::DispatchScriptLine(std::string_view line, std::string& out)
{
    static constexpr DispatchEntry kSteps[] = {
        {"TITLE", &CTestDriver::Copy},
        {"ACQ_PARMS", &CTestDriver::SetAcqParms},
        {"ACTIVE_CHANNELS", &CTestDriver::SetActiveChannels},
        {"SIGNAL_TYPE SINE", &CTestDriver::SetSineSignal},
        {"SIGNAL_TYPE SWEEP", &CTestDriver::SetSineSignal},
        {"SIGNAL_TYPE PULSE", &CTestDriver::SetPulseSignal},
        {"FILE", &CTestDriver::SetFileNumber},
        {"DRIVE", &CTestDriver::SetDrivenChannels},
        {"ACQ_MODE", &CTestDriver::SetAcqMode},
        {"ANALYSIS", &CTestDriver::AcquireTestRecord},
        {"REM", &CTestDriver::HandleRemark},
        {"PAUSE", &CTestDriver::Copy},
        {"DEBUG", &CTestDriver::SetDebugDelays},
        {"INTERPOLATION", &CTestDriver::Copy},
        {"SIGNAL_TYPE BOUNCE", &CTestDriver::SetBounceSignal},
        {"ADC_HIGH_PASS_FILTER", &CTestDriver::SetAdcHighPassFilter},
        {"CONNECT_INPUT", &CTestDriver::SetConnectInput},
        {"TERMINATION_FLAG", &CTestDriver::SetTerminationFlag},
        {"STORE_TESTBOARD_PARAMS", &CTestDriver::StoreTestBoardParams},
        {"BOARD_BY_BOARD", &CTestDriver::SetBoardByBoard},
        {"SIGNAL_TYPE NONE", &CTestDriver::SetSineSignal},
        {"INTERNAL", &CTestDriver::SkipScriptLine},
    };
    out.clear();
    if (line.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return SkipScriptLine(line, out);
    for (const DispatchEntry& entry : kSteps)
        if (line.starts_with(entry.keyword))
            return (this->*entry.step)(line, out);
    const std::string text(line.substr(0, line.find_last_not_of("\r\n") + 1));
    return Fail(fmt::sprintf("TEST ABORTED: %s - %s", text, kInvalidLine),
                fmt::sprintf("*** %s - %s\n", text, kInvalidLine));
}

bool CTestDriver::Copy(std::string_view line, std::string& out)
{
    out = WithLineEnd(line);
    return true;
}

bool CTestDriver::SkipScriptLine(std::string_view, std::string&)
{
    return true;
}

bool CTestDriver::SetAcqMode(std::string_view line, std::string& out)
{
    return SkipScriptLine(line, out);
}

bool CTestDriver::SetBounceSignal(std::string_view line, std::string& out)
{
    return SkipScriptLine(line, out);
}

bool CTestDriver::SetTerminationFlag(std::string_view line, std::string& out)
{
    return SkipScriptLine(line, out);
}

bool CTestDriver::SetAdcHighPassFilter(std::string_view line, std::string& out)
{
    return SkipScriptLine(line, out);
}

bool CTestDriver::SetConnectInput(std::string_view line, std::string& out)
{
    return SkipScriptLine(line, out);
}

bool CTestDriver::StoreTestBoardParams(std::string_view line, std::string& out)
{
    return SkipScriptLine(line, out);
}

bool CTestDriver::SetBoardByBoard(std::string_view line, std::string& out)
{
    return SkipScriptLine(line, out);
}

bool CTestDriver::SetDebugDelays(std::string_view line, std::string& out)
{
    out = WithLineEnd(line);
    const std::vector<std::string> words = ScriptWords(line);
    if (words.size() > 1)
        m_preAcquisitionPauseMs = LeadingNumber(words[1]);
    if (words.size() > 2)
        m_triggerWaitMs = LeadingNumber(words[2]);
    return true;
}

bool CTestDriver::HandleRemark(std::string_view line, std::string& out)
{
    out = WithLineEnd(line);
    return true;
}

bool CTestDriver::SetFileNumber(std::string_view line, std::string& out)
{
    SetStatusText("Setting File Number on Seismograph(s)...");
    out = WithLineEnd(line);
    const std::vector<std::string> words = ScriptWords(line);
    if (words.size() < 2)
        return Fail("TEST ABORTED: INVALID FILE LINE IN TEST SCRIPT FILE",
                    "*** INVALID FILE LINE IN TEST SCRIPT FILE\n");
    const int number = LeadingNumber(words[1]);
    if (m_recordAcquired && number != m_fileNumber)
        m_recordAcquired = false;
    m_fileNumber = number;
    m_host.ChangeParams([number](CParams& params) {
        params.m_nNextFileNum = number;
        params.m_bDoSegYReelHeader = true;
    });
    if (words.size() > 2)
        Log("*** STACK LIMIT SETTING NOT SUPPORTED ON MW SEISMOGRAPH(S)\n");
    return true;
}

bool CTestDriver::SetActiveChannels(std::string_view line, std::string& out)
{
    SetStatusText("Setting Active Channels on Seismograph(s)...");
    out = WithLineEnd(line);
    const bool force = line.find("FORCE") != std::string_view::npos;
    const std::string_view list = line.substr(std::string_view("ACTIVE_CHANNELS").size());
    const std::optional<ChannelList> channels =
        ParseChannelList(list.substr(std::min(list.find_first_not_of(" \t"), list.size())));
    if (!channels)
        return Fail("TEST ABORTED: INVALID SET ACTIVE CHANNELS \nPARAMETER IN TEST SCRIPT FILE",
                    "*** INVALID SET ACTIVE CHANNELS PARAMETER IN TEST SCRIPT FILE\n");
    const int count = ChannelCount();
    m_host.ChangeParams([&](CParams& params) {
        for (int channel = 0; channel < count && channel < kMaxChannels; ++channel) {
            const ChannelMode saved = m_saved->m_iChanlMode[channel];
            const bool listed = channels->Has(channel + 1);
            params.m_iChanlMode[channel] = saved;
            if (force) {
                params.m_iChanlMode[channel] = listed ? ChannelMode::Data : ChannelMode::Inactive;
            } else if (!listed && !m_notTested[channel]) {
                params.m_iChanlMode[channel] = ChannelMode::Inactive;
                params.ClearSpikeChannel(channel);
            }
        }
        params.BuildDeadChannelList();
    });
    TestBoards& boards = m_host.Boards();
    if (!boards.SetAcqs() || !boards.SetActiveChanls())
        return FailOnBoards("TEST ABORTED: CANNOT SET ACTIVE CHANNELS ON SEISMOGRAPH(S)",
                            "*** CANNOT SET ACTIVE CHANNELS ON SEISMOGRAPH(S)\n");
    if (!boards.ClearAcqMemory())
        return FailOnBoards("TEST ABORTED: CANNOT CLEAR MEMORY ON SEISMOGRAPH(S)",
                            "*** CANNOT CLEAR MEMORY ON SEISMOGRAPH(S)\n");
    return true;
}

bool CTestDriver::RestoreChannelModes()
{
    const int count = ChannelCount();
    m_host.ChangeParams([&](CParams& params) {
        for (int channel = 0; channel < count && channel < kMaxChannels; ++channel)
            params.m_iChanlMode[channel] = m_saved->m_iChanlMode[channel];
        params.BuildDeadChannelList();
    });
    if (!m_host.Boards().SetActiveChanls())
        return FailOnBoards("TEST ABORTED: CANNOT SET ACTIVE CHANNELS ON SEISMOGRAPH(S)",
                            "*** CANNOT SET ACTIVE CHANNELS ON SEISMOGRAPH(S)\n");
    return true;
}

void CTestDriver::WriteAnalysis(std::string_view text)
{
    m_analysis << text;
    m_analysis.flush();
}

bool CTestDriver::SetAcqParms(std::string_view line, std::string& out)
{
    SetStatusText("Setting Acquisition Params on Seismograph(s)...");
    out = WithLineEnd(line);
    const std::vector<std::string> words = ScriptWords(line);
    const CInitInfo& config = m_host.Config();
    const ParamsSnapshot now = m_host.Params();

    const double intervalUs = words.size() > 1 ? std::atof(words[1].c_str()) : 0;
    const auto intervalNs = static_cast<std::uint32_t>(intervalUs * 1000);
    const auto rate = std::ranges::find(now->m_SampleIntervals, intervalNs);
    if (rate == now->m_SampleIntervals.end())
        return Fail("TEST ABORTED: INVALID SAMPLE RATE IN SCRIPT FILE", "*** INVALID SAMPLE RATE IN SCRIPT FILE\n");
    const int rateIndex = static_cast<int>(rate - now->m_SampleIntervals.begin());

    // A word left out counts as 0, as a word without digits does; missing filters are told as such below.
    const auto word = [&words](std::size_t index) { return index < words.size() ? words[index] : std::string(); };
    double seconds = std::atof(word(2).c_str());
    if (now->m_iSegDRevision == 0 && seconds < 0.512) {
        seconds = 0.512;
        Log("!!! RECORD LENGTH HAS BEEN INCREASED TO 0.512 SEC FOR SEGD REVISION 0 FORMAT\n");
    }
    const auto samples = static_cast<int>(seconds * 1e9 / now->GetSampleIntervalNsForIndex(rateIndex) + 0.5);
    if (samples > config.m_nBaseLen)
        return Fail(
            fmt::sprintf("TEST ABORTED: RECORD LENGTH %d IN SCRIPT FILE \nEXCEEDS BASE LENGTH %d", samples,
                         config.m_nBaseLen),
            fmt::sprintf("*** RECORD LENGTH %d IN SCRIPT FILE EXCEEDS BASE LENGTH %d\n", samples, config.m_nBaseLen));
    if (samples <= 0 || !std::has_single_bit(static_cast<unsigned>(samples)))
        return Fail("TEST ABORTED: INVALID RECORD LENGTH IN SCRIPT FILE \n- MUST BE POWER OF 2",
                    "*** INVALID RECORD LENGTH IN SCRIPT FILE - MUST BE POWER OF 2\n");
    const int delay = LeadingNumber(word(3));

    // The filters are named after the delay; the gain, if any, follows them.
    std::vector<std::string> names;
    for (const CFilterInfo& filter : config.m_Filters)
        names.push_back(filter.m_strName);
    std::string_view rest = line;
    for (int word = 0; word < 4; ++word) {
        rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
        rest.remove_prefix(std::min(rest.find_first_of(" \t"), rest.size()));
    }
    rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
    const std::optional<int> filter1 = ParseFilterName(rest, names);
    const std::optional<int> filter2 = filter1 ? ParseFilterName(rest, names) : std::nullopt;
    if (!filter2)
        return Fail("TEST ABORTED: INVALID FILTER STRING IN SCRIPT FILE", "*** INVALID FILTER STRING IN SCRIPT FILE\n");

    const bool high = rest.starts_with("36");
    bool filtersTaken = true;
    m_host.ChangeParams([&](CParams& params) {
        params.m_nSRateNdx = rateIndex;
        params.m_nRecordLen = params.m_nAcqLen = samples;
        params.m_nDelay = delay;
        filtersTaken = params.SetFilter1Index(*filter1, config) && params.SetFilter2Index(*filter2, config);
    });
    if (!filtersTaken)
        return Fail("TEST ABORTED: INVALID FILTER STRING IN SCRIPT FILE", "*** INVALID FILTER STRING IN SCRIPT FILE\n");
    if (!m_host.Boards().SetAcqs())
        return FailOnBoards("TEST ABORTED: CANNOT SET ACQUISITION PARAMETERS ON SEISMOGRAPH(S)",
                            "*** CANNOT SET ACQUISITION PARAMETERS ON SEISMOGRAPH(S)\n");

    const int count = ChannelCount();
    m_host.ChangeParams([&](CParams& params) {
        const GainStyle style = high ? GainStyle::AllHigh : GainStyle::AllLow;
        params.SetGainStyle(style, config);
        params.m_AuxGainStyle = style;
        for (int channel = 0; channel < count && channel < kMaxChannels; ++channel)
            params.m_iGainNdx[channel] = high ? kHighGainNdx : kLowGainNdx;
    });
    if (!m_host.Boards().SetPreampGains())
        return FailOnBoards("TEST ABORTED: CANNOT SET PREAMP GAINS ON SEISMOGRAPH(S)",
                            "*** CANNOT SET PREAMP GAINS ON SEISMOGRAPH(S)\n");

    m_earliestTrigger = Clock::Now() + SettleTime(rateIndex);
    m_recordAcquired = false;
    m_host.RefreshParameterDisplay();
    return true;
}

void CTestDriver::StartTest()
{
    m_recordAcquired = false;
    m_boardByBoard = false;
    m_stackLimit = 1;
}

bool CTestDriver::PrepareSeismographs()
{
    // The geophone and line tests leave out the channels that carry no geophone of the spread.
    if (m_choice.mode != TestRunMode::Instrument && AnyChannelNotTested(*m_host.Params(), m_host.Config()) &&
        SendMessageBox(kUntestedChannelsQuestion, {BoxButtons::YesNo, BoxIcon::Question}) != BoxAnswer::Yes) {
        m_aborted = true;
        return false;
    }
    const int count = ChannelCount();
    m_host.ChangeParams([&](CParams& params) {
        if (!m_saved)
            m_saved = params;
        SetTestValues(params, m_stackLimit);
        params.BuildDeadChannelList();
    });
    // The log printer stops printing as the survey log grows, and takes the survey's switch again at the end.
    PostToFrame(FrameMsg::LogPrint{LogPrintCommand::ApplyLivePrint});
    m_host.RefreshParameterDisplay();
    TestBoards& boards = m_host.Boards();
    if (!boards.SetAutoSave())
        return FailOnBoards("TEST ABORTED: CANNOT SET STACK LIMIT ON SEISMOGRAPH(S)",
                            "TEST ABORTED: CANNOT SET STACK LIMIT ON SEISMOGRAPH(S)\n");
    if (!boards.SetAcqs())
        return FailOnBoards("TEST ABORTED: CANNOT SET ACQUISTION PARAMETERS ON SEISMOGRAPH(S)",
                            "*** CANNOT SET ACQUISTION PARAMETERS ON SEISMOGRAPH(S)\n");
    const CParams& saved = *m_saved;
    if (saved.m_iTriggerHoldoff != 20 && !boards.SetTriggerHoldoff())
        FailOnBoards("TEST ABORTED: CANNOT SET TRIGGER HOLDOFF ON SEISMOGRAPH(S)",
                     "*** CANNOT SET TRIGGER HOLDOFF ON SEISMOGRAPH(S)\n");
    if (saved.m_nTriggerSensitivity != 50 && !boards.SetTriggerSensitivity())
        FailOnBoards("TEST ABORTED: CANNOT SET TRIGGER SENSITIVITY ON SEISMOGRAPH(S)",
                     "*** CANNOT SET TRIGGER SENSITIVITY ON SEISMOGRAPH(S)\n");
    if (saved.m_bNoiseSuppression && !boards.SetNoiseSuppression())
        return FailOnBoards("TEST ABORTED: CANNOT SET NOISE SUPPRESSION OFF ON SEISMOGRAPH(S)",
                            "*** CANNOT SET NOISE SUPPRESSION OFF ON SEISMOGRAPH(S)\n");
    if (!saved.m_bAutoArm && !boards.SetAutoArm())
        return FailOnBoards("TEST ABORTED: CANNOT SET AUTO ARM ON ON SEISMOGRAPH(S)",
                            "*** CANNOT SET AUTO ARM ON ON SEISMOGRAPH(S)\n");
    const bool anyFrozen = std::any_of(saved.m_iFreeze.begin(), saved.m_iFreeze.begin() + std::min(count, kMaxChannels),
                                       [](bool frozen) { return frozen; });
    if (anyFrozen && !boards.SetFreezeChanls())
        return FailOnBoards("TEST ABORTED: CANNOT SET FREEZE CHANNEL TO BE ALL OFF ON SEISMOGRAPH(S)",
                            "*** CANNOT SET FREEZE CHANNEL TO BE ALL OFF ON SEISMOGRAPH(S)\n");
    if (!boards.SetPreampGains())
        return FailOnBoards("TEST ABORTED: CANNOT SET PREAMP GAINS ON SEISMOGRAPH(S)",
                            "*** CANNOT SET PREAMP GAINS ON SEISMOGRAPH(S)\n");

    // The survey's dead channels are not tested.
    m_notTested.assign(count, false);
    m_testedChannels = count;
    for (int dead = 0; dead < saved.m_NumDeadChanls; ++dead)
        if (const int channel = saved.m_DeadChanls[dead] - 1; channel >= 0 && channel < count) {
            m_notTested[channel] = true;
            --m_testedChannels;
        }
    m_host.RefreshParameterDisplay();
    return true;
}

bool CTestDriver::RewindTapes(TestTapes& tapes, std::string_view failure)
{
    SetStatusText(tapes.IsDualMode() ? "Rewinding dual tapes, please wait..." : "Rewinding tape, please wait...");
    if (tapes.Rewind())
        return true;
    const std::string what = tapes.IsDualMode() ? "UNABLE TO REWIND DUAL TAPE" : "UNABLE TO REWIND TAPE";
    return Fail(fmt::sprintf("%s: %s", failure, what), fmt::sprintf("*** %s\n", what));
}

bool CTestDriver::PrepareTestStorage()
{
    if (m_storageRedirected)
        return Fail("TEST ABORTED: TEST DIRECTORY STILL IN USE", "*** TEST DIRECTORY STILL IN USE\n");
    const std::string folder = TestResultsFolder();
    if (!CreateMyDirectory(folder))
        return Fail("TEST ABORTED: UNABLE TO CREATE TEST DIRECTORY", "*** UNABLE TO CREATE TEST DIRECTORY\n");
    const ParamsSnapshot now = m_host.Params();
    TestTapes* tapes = now->m_bSaveToTape ? m_host.Tapes() : nullptr;
    const bool dual = tapes && tapes->IsDualMode();

    // The analysis reads the records of the last run from the start of its tape.
    if (m_choice.lastTestOnly) {
        if (!tapes)
            return true;
        if (!tapes->IsReady())
            return dual ? Fail("TEST ANALYSIS ABORTED: DUAL TAPE DRIVE IS NOT READY",
                               "*** TEST ANALYSIS ABORTED: DUAL TAPE DRIVE NOT READY\n")
                        : Fail("TEST ANALYSIS ABORTED: TAPE DRIVE IS NOT READY",
                               "*** TEST ANALYSIS ABORTED: TAPE DRIVE NOT READY\n");
        return RewindTapes(*tapes, "TEST ANALYSIS ABORTED");
    }

    m_storageRedirected = true;
    bool toTape = tapes != nullptr;
    bool toDisk = now->m_bSaveToDisk;
    if (toTape && toDisk) {
        Log(fmt::sprintf("TEST DATA SAVED TO BOTH TAPE AND DISK (%s)\n", folder));
    } else if (toTape) {
        Log("TEST DATA SAVED TO TAPE\n");
    } else {
        if (!toDisk)
            SendMessageBox("WARNING: NO STORAGE DEVICE SELECTED - SAVE TO DISK SELECTED", BoxIcon::Warning);
        toDisk = true;
        Log(fmt::sprintf("TEST DATA SAVED TO DISK (%s)\n", folder));
    }
    // Each run begins a tape of its own, from which the analysis reads the records back in their order.
    while (toTape) {
        if (tapes->IsReady()) {
            if (!RewindTapes(*tapes, "TEST ABORTED"))
                return false;
            SetStatusText("Checking for blank tape...");
            if (tapes->PromptForTape([this](const std::string& text) { SetStatusText(text); }))
                break;
        }
        const BoxAnswer answer =
            SendMessageBox(dual ? "WARNING: DUAL TAPE DRIVE IS NOT READY - IGNORE WILL SELECT SAVE TO DISK"
                                : "WARNING: TAPE DRIVE IS NOT READY - IGNORE WILL SELECT SAVE TO DISK",
                           {BoxButtons::AbortRetryIgnore, BoxIcon::Warning});
        if (answer == BoxAnswer::Ignore) {
            toTape = false;
            toDisk = true;
            Log(fmt::sprintf("*** %s NOT READY - TEST DATA SAVED TO DISK (%s)\n",
                             dual ? "DUAL TAPE DRIVE" : "TAPE DRIVE", folder));
        } else if (answer != BoxAnswer::Retry) {
            m_aborted = true;
            toTape = false;
            m_host.ChangeParams([](CParams& params) { params.m_bSaveToTape = false; });
            m_host.ApplyStorageSettings();
            return false;
        }
    }
    m_host.ChangeParams([&](CParams& params) {
        params.m_bSaveToDisk = toDisk;
        params.m_bSaveToTape = toTape;
        params.m_DiskPath = folder;
    });
    m_host.ApplyStorageSettings();
    return true;
}

bool CTestDriver::DeleteOldTestFiles()
{
    if (m_choice.lastTestOnly)
        return true;
    const std::filesystem::path folder = ResolvePath(TestResultsFolder());
    const bool lineTest = IsLineTestMode();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        std::ranges::transform(name, name.begin(), [](unsigned char c) { return std::toupper(c); });
        const std::string extension = entry.path().extension().string().size() == 4 ? name.substr(name.size() - 4) : "";
        const bool record = extension == ".DAT" || extension == ".SGD" || extension == ".SGY";
        const bool report =
            lineTest ? (name == "LONGLN.RPT" || name == "SHORTLN.RPT") : (name == "LONG.RPT" || name == "SHORT.RPT");
        if (record || report)
            std::filesystem::remove(entry.path(), error);
    }
    return true;
}

bool CTestDriver::OpenAnalysisScript(std::ios::openmode mode)
{
    m_analysis.close();
    m_analysis.clear();
    m_analysis.open(ResolvePath(AnalysisScriptPath()), mode | std::ios::binary);
    return m_analysis.is_open();
}

bool CTestDriver::RunScript()
{
    HideCancel();
    const auto aborted = [this] {
        Log(m_aborted ? "!!! AUTO TEST ABORTED BY USER !!!\n" : "*** AUTO TEST ABORTED\n");
        return false;
    };
    if (!PrepareSeismographs() || !PrepareTestStorage() || !InitTestSystems() || !DeleteOldTestFiles())
        return aborted();

    if (m_choice.lastTestOnly) {
        ShowCancel();
        if (!FileExists(AnalysisScriptPath()))
            return Fail("AUTO TEST ABORTED: UNABLE TO OPEN TEST SCRIPT FILE FOR ANALYSIS",
                        "*** AUTO TEST ABORTED - UNABLE TO OPEN TEST SCRIPT FILE FOR ANALYSIS\n");
        return true;
    }

    ScriptReader script(m_choice.script);
    if (!script.IsOpen())
        return Fail("AUTO TEST ABORTED: CANNOT OPEN SCRIPT FILE", "*** AUTO TEST ABORTED - CANNOT OPEN SCRIPT FILE\n");
    // The script takes its name afresh: a link left under it is never written through, and a FIFO never waited on.
    CreateAfresh(ResolvePath(AnalysisScriptPath()));
    if (!OpenAnalysisScript(std::ios::out | std::ios::trunc))
        return Fail("AUTO TEST ABORTED: UNABLE TO OPEN TEST SCRIPT FILE FOR ANALYSIS",
                    "*** AUTO TEST ABORTED - UNABLE TO OPEN TEST SCRIPT FILE FOR ANALYSIS\n");
    const Clock::time_point start = Clock::Now();

    const std::optional<std::string> title = script.ReadLine();
    if (!title)
        return Fail({}, "*** AUTO TEST ABORTED - READ/WRITE TITLE LINE ERROR\n");
    m_analysis << *title << '\n';
    m_analysis << fmt::sprintf("SETUP %d %d %d\n", m_systems.testedChannels, m_systems.systems.size(),
                               m_systems.largestSystemChannels);
    Log(*title + '\n');
    ShowCancel();
    PollAbort();

    if (!RunSelectedTests(script))
        return false;
    if (!m_aborted && !FinishTests()) {
        Log("*** AUTO TEST ABORTED\n");
        return false;
    }
    if (m_aborted) {
        Log("!!! AUTO TEST ABORTED BY USER !!!\n");
        return true;
    }
    SetStatusText("Setting Production Mode on Test System(s)...");
    SetProductionMode();
    m_analysis.close();
    if (!m_analysis) {
        return Fail("AUTO TEST ABORTED: UNABLE TO REOPEN TEST SCRIPT FILE FOR ANALYSIS",
                    "*** AUTO TEST ABORTED - UNABLE TO REOPEN TEST SCRIPT FILE FOR ANALYSIS\n");
    }
    Log("!!! DATA ACQUISITION COMPLETE !!!\n");
    m_testSeconds = static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(Clock::Now() - start).count());
    return true;
}

bool CTestDriver::RunSelectedTests(ScriptReader& script)
{
    for (const ScriptTest& test : m_choice.selected) {
        if (m_aborted)
            break;
        if (!RunTest(script, test))
            return false;
    }
    return true;
}

bool CTestDriver::RunTest(ScriptReader& script, const ScriptTest& test)
{
    std::optional<std::string> testLine;
    if (script.Seek(test.position))
        testLine = script.ReadLine();
    if (!testLine)
        return Fail("AUTO TEST ABORTED: READ/WRITE ERROR - SCRIPT FILE",
                    "*** AUTO TEST ABORTED - SCRIPT FILE READ/WRITE ERROR\n");
    m_analysis << *testLine << '\n';
    Log(*testLine + '\n');
    SetProgressCaption(*testLine);
    StartTest();

    CGeophoneAndCable cables = m_host.Params()->m_CableParams;
    cables.RebuildIndex();
    std::string out;
    while (const std::optional<std::string> line = script.ReadLine()) {
        if (line->starts_with("TEST"))
            break;
        std::string substituted = cables.SubstituteNames(*line);
        while (!substituted.empty() && (substituted.back() == '\n' || substituted.back() == '\r'))
            substituted.pop_back();
        if (!DispatchScriptLine(substituted, out)) {
            Log("*** AUTO TEST ABORTED\n");
            return false;
        }
        if (!m_aborted)
            m_analysis << out;
        m_analysis.flush();
        if (PollAbort())
            break;
    }
    return true;
}

void CTestDriver::RestoreStorage()
{
    if (!std::exchange(m_storageRedirected, false))
        return;
    if (TestTapes* tapes = m_host.Params()->m_bSaveToTape ? m_host.Tapes() : nullptr) {
        const Clock::time_point giveUp = Clock::Now() + 60s;
        while (tapes->IsBusy() && Clock::Now() < giveUp)
            Clock::Sleep(100ms);
        if (tapes->IsBusy())
            Log("*** TAPE DRIVE BUSY - TIMEOUT ERROR\n");
        const bool eject = SendMessageBox("Do you wish to eject the tape now?",
                                          {BoxButtons::YesNo, BoxIcon::Question}) == BoxAnswer::Yes ||
                           SendMessageBox("Warning: Some tape drives will not write after reading, continue without "
                                          "eject?",
                                          {BoxButtons::YesNo, BoxIcon::Warning}) == BoxAnswer::No;
        if (eject)
            tapes->Eject();
    }
    m_host.ChangeParams([this](CParams& params) {
        params.m_bSaveToDisk = m_saved->m_bSaveToDisk;
        params.m_bSaveToTape = m_saved->m_bSaveToTape;
        params.m_DiskPath = m_saved->m_DiskPath;
    });
    m_host.ApplyStorageSettings();
}

void CTestDriver::RestoreSettings()
{
    if (!m_saved)
        return;
    const CInitInfo& config = m_host.Config();
    m_host.ChangeParams([&](CParams& params) {
        RestoreRunSettings(params, *m_saved);
        params.SetFilter1Index(m_saved->m_nFilt1Ndx, config);
        params.SetFilter2Index(m_saved->m_nFilt2Ndx, config);
    });
    PostToFrame(FrameMsg::LogPrint{LogPrintCommand::ApplyLivePrint});
    TestBoards& boards = m_host.Boards();
    const auto report = [this](bool sent, std::string_view what) {
        if (!sent)
            FailOnBoards(fmt::sprintf("TEST ABORTED: %s", what), fmt::sprintf("*** %s\n", what));
    };
    report(boards.SetAcqs(), "CANNOT SET OLD ACQUISITION PARAMETERS ON SEISMOGRAPH(S)");
    report(boards.SetActiveChanls(), "CANNOT SET ACTIVE CHANNELS ON SEISMOGRAPH(S)");
    report(boards.SetPreampGains(), "CANNOT SET OLD PREAMP GAINS ON SEISMOGRAPH(S)");
    report(boards.SetNoiseSuppression(), "CANNOT SET OLD NOISE SUPPRESSION THRESHOLD ON SEISMOGRAPH(S)");
    if (!boards.SetAutoSave())
        Fail("TEST ABORTED: UNABLE TO RESET SEISMOGRAPH(S) AUTO SAVE AND STACK LIMIT",
             "*** TEST ABORTED: UNABLE TO RESET SEISMOGRAPH(S) AUTO SAVE AND STACK LIMIT\n");
    const CParams& saved = *m_saved;
    if (saved.m_iTriggerHoldoff != 20)
        report(boards.SetTriggerHoldoff(), "CANNOT SET TRIGGER HOLDOFF ON SEISMOGRAPH(S)");
    if (saved.m_nTriggerSensitivity != 50)
        report(boards.SetTriggerSensitivity(), "CANNOT SET TRIGGER SENSITIVITY ON SEISMOGRAPH(S)");
    if (!saved.m_bAutoArm)
        report(boards.SetAutoArm(), "CANNOT SET AUTO ARM OFF ON SEISMOGRAPH(S)");
    report(boards.SetFreezeChanls(), "CANNOT SET FREEZE CHANNEL BACK ON SEISMOGRAPH(S)");
    boards.ClearAcqMemory();
    m_host.ClearCurrentRecord();
    m_saved.reset();
}

void CTestDriver::EndTest()
{
    m_analysis.close();
    // The relays go back to the word that the boards keep outside the tests.
    m_host.Boards().RestoreTestRelay();
    if (m_armed) {
        if (!m_host.Disarm())
            Fail("CANNOT DISARM SEISMOGRAPH(S)", "*** CANNOT DISARM SEISMOGRAPH(S)\n");
        m_armed = false;
    }
    RestoreStorage();
    RestoreSettings();
    WithProgress([](CProgressDlg& dialog) {
        dialog.PostShowCancel(true);
        dialog.PostClose();
    });
    m_host.RefreshParameterDisplay();
}
