#include "diagnostics/instrument_tests/boxes/test_box_driver.h"

#include "core/operator/messages.h"
#include "diagnostics/instrument/script/channel_list.h"
#include "model/config/init_info.h"
#include "platform/drives.h"
#include "storage/formats/record_files.h"

#include <fmt/printf.h>

namespace {

constexpr auto kStabilizeTime = 300s;
constexpr int kMaxTriggerRetries = 10;
// GAIN and PHASE lines of one test that the extra test of a chain repeats; further ones are not.
constexpr std::size_t kMostRemembered = 5;
// How long a record may take to reach the tape.
constexpr auto kTapeWait = 60s;
constexpr std::string_view kInvalidSignalBox = "TEST ABORTED: INVALID SIGNAL_TYPE LINE \nIN TEST SCRIPT FILE";
constexpr std::string_view kInvalidSignalLog = "*** INVALID SIGNAL_TYPE LINE IN TEST SCRIPT FILE\n";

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

void CTestBoxDriver::StartTest()
{
    CTestDriver::StartTest();
    m_systemBySystem = false;
    m_remembered.clear();
}

bool CTestBoxDriver::SetAcqMode(std::string_view line, std::string& out)
{
    SetStatusText("Setting Acquisition Mode on Test System(s) \nand Seismograph(s)...");
    out = WithLineEnd(line);
    const std::vector<std::string> words = ScriptWords(line);
    // A stack of no shots would never be saved.
    const int limit = words.size() > 1 ? LeadingNumber(words[1]) : 0;
    if (limit < 1)
        return Fail("TEST ABORTED: INVALID ACQ_MODE LINE IN TEST SCRIPT FILE",
                    "*** INVALID ACQ_MODE LINE IN TEST SCRIPT FILE\n");
    m_stackLimit = limit;
    m_host.ChangeParams([limit](CParams& params) { params.m_nStackLim = limit; });
    if (!m_host.Boards().SetAutoSave())
        return Fail("TEST ABORTED: UNABLE TO SET SEISMOGRAPH(S) STACK LIMIT",
                    "*** TEST ABORTED: UNABLE TO SET SEISMOGRAPH(S) AUTO STACK LIMIT\n");
    std::string manner;
    m_boardByBoard = m_systemBySystem = false;
    const char letter = words.size() > 2 ? static_cast<char>(std::toupper(words[2][0])) : '\0';
    if (letter == 'B') {
        m_boardByBoard = true;
        manner = "ACQUIRING DATA BOARD BY BOARD";
    } else if (letter == 'U') {
        // One box is driven alone anyway.
        m_systemBySystem = m_chain->BoxCount() > 1;
        manner = "ACQUIRING DATA SYSTEM BY SYSTEM";
    }
    SetStatusText(fmt::sprintf("STACK LIMIT SET TO BE %d \n%s", limit, manner));
    Log(fmt::sprintf("!!! STACK LIMIT SET TO BE %d, %s\n", limit, manner));
    return true;
}

bool CTestBoxDriver::AcquireTestRecord(std::string_view line, std::string& out)
{
    out = WithLineEnd(line);
    const std::vector<std::string> words = ScriptWords(line);
    const std::string_view name = words.size() > 1 ? std::string_view(words[1]) : std::string_view();
    const bool chain = m_chain->BoxCount() > 1;
    if (chain && !m_extraTestRunning && (name.starts_with("GAIN") || name.starts_with("PHASE")) &&
        m_remembered.size() < kMostRemembered)
        m_remembered.push_back(out);
    // These analyses read the record that is there already; the DSP self-test ones acquire nothing.
    if (m_recordAcquired || name.starts_with("DO_") || name.starts_with("DUMP_FFT") || name.starts_with("DSP_COEF") ||
        name.starts_with("TRIG_TBL"))
        return true;
    if (name == "NOISE") {
        m_chain->SwitchOscillatorsOff();
        m_signalOn = false;
    }
    m_sharedSignalUsed = false;
    // The timing of a chain is compared on one signal.
    if (name == "TIMING" && chain) {
        if (!SetSharedSignal(true))
            return false;
        m_sharedSignalUsed = true;
    }

    m_currentGroup = m_currentBox = -1;
    if (m_systemBySystem) {
        const std::optional<int> box = SelectNextTestSystem(-1);
        if (!box)
            return false;
        m_currentBox = *box;
    } else if (m_boardByBoard) {
        const std::optional<int> group = SelectNextBoardGroup(-1);
        if (!group)
            return false;
        m_currentGroup = *group;
    }
    // Every shot but the last of the record is only stacked.
    if ((m_currentGroup >= 0 || m_currentBox >= 0 || m_stackLimit > 1) &&
        !SetAutoSave(false, "TEST ABORTED: UNABLE TO SET SEISMOGRAPH(S) AUTO SAVE OFF",
                     "*** TEST ABORTED: UNABLE TO SET SEISMOGRAPH(S) AUTO SAVE OFF\n")) {
        ReleaseSelection();
        return false;
    }
    if (m_currentBox >= 0 && !m_sharedSignalUsed) {
        if (!SetSharedSignal(true)) {
            ReleaseSelection();
            return false;
        }
        m_sharedSignalUsed = true;
    }

    m_newData.Reset();
    // The boxes' drive lines settle before the oscillators are looked at.
    const auto settle = m_preAcquisitionPauseMs >= 0 ? std::chrono::milliseconds(m_preAcquisitionPauseMs) : 10000ms;
    if (!SleepUnlessAborted(settle) || PollAbort()) {
        ReleaseSelection();
        return true;
    }
    const bool result = AcquireRecord(name);
    if (!result || IsAborted())
        ReleaseSelection();
    return result;
}

bool CTestBoxDriver::AcquireRecord(std::string_view analysis)
{
    // With the signal on, a gain wants the oscillator closer than the other analyses.
    const unsigned mask = m_signalOn ? 3 : 0x20;
    const unsigned threshold = !m_signalOn ? 0 : analysis.starts_with("GAIN") ? 1 : 2;
    int shots = 0;
    int retries = 0;
    bool stabilize = true;
    while (true) {
        if (stabilize &&
            !m_chain->Stabilize(mask, threshold, m_signalOn, kStabilizeTime, [this] { return PollAbort(); }))
            return IsAborted();
        stabilize = false;
        const bool saved = shots + 1 >= m_stackLimit && IsLastUnit();
        if (saved && !SaveNextShot())
            return false;
        const StoredCopies before = saved ? Stored() : StoredCopies{};

        const Shot shot = TriggerShot();
        if (shot == Shot::Failed)
            return false;
        if (shot == Shot::Aborted)
            return true;
        if (shot == Shot::TimedOut) {
            Log(fmt::sprintf("*** SEISMOGRAPH(S) TRIGGER TIME OUT, RETRY %d\n", ++retries));
            if (retries < kMaxTriggerRetries) {
                stabilize = true;
                continue;
            }
            ReleaseSelection();
            SetAutoSave(true, "TEST ABORTED: UNABLE TO RESET SEISMOGRAPH(S) AUTO SAVE ON",
                        "*** TEST ABORTED: UNABLE TO RESET SEISMOGRAPH(S) AUTO SAVE ON\n");
            return Fail({}, "*** UNABLE TO TRIGGER SEISMOGRAPH(S), RETRY TIMEOUT\n");
        }
        retries = 0;
        m_earliestTrigger = Clock::Now() + 1s;

        // An oscillator that moved during the record spoiled it: it is taken again, in place of the saved copy.
        if (m_signalOn) {
            std::vector<unsigned> statuses;
            if (!m_chain->ReadStatuses(statuses))
                return false;
            if (std::ranges::any_of(statuses, [&](unsigned status) { return (status & mask) > threshold; })) {
                if (saved && !RemoveSpoiledRecord(before))
                    return false;
                stabilize = true;
                continue;
            }
        }
        if (++shots < m_stackLimit)
            continue;

        // The stack is complete: the next group or box, if any, is stacked in turn.
        std::optional<int> next = -1;
        if (m_currentGroup >= 0)
            next = SelectNextBoardGroup(m_currentGroup);
        else if (m_currentBox >= 0)
            next = SelectNextTestSystem(m_currentBox);
        if (!next)
            return false;
        if (*next >= 0) {
            (m_currentGroup >= 0 ? m_currentGroup : m_currentBox) = *next;
            shots = 0;
            continue;
        }
        // The next record drives what the drive setting said again, whichever group or box came last.
        const bool selected = m_currentGroup >= 0 || m_currentBox >= 0;
        m_currentGroup = m_currentBox = -1;
        if (selected && !m_chain->SetDriveWords([this](int box) { return m_chain->DrivenWord(box); }))
            return false;
        if (std::exchange(m_sharedSignalUsed, false) && !SetSharedSignal(false))
            return false;
        m_armed = false;
        return true;
    }
}

CTestBoxDriver::Shot CTestBoxDriver::TriggerShot()
{
    if (const Clock::time_point now = Clock::Now();
        now < m_earliestTrigger &&
        !SleepUnlessAborted(std::chrono::duration_cast<std::chrono::milliseconds>(m_earliestTrigger - now)))
        return Shot::Aborted;
    SetStatusText("Acquiring Data...");
    const bool armedHere = !m_host.IsArmed() && m_host.Arm();
    m_newData.Reset();
    if (!m_chain->Trigger()) {
        if (armedHere)
            m_host.Disarm();
        return Shot::Failed;
    }
    m_recordAcquired = true;
    const ParamsSnapshot params = m_host.Params();
    if (!SleepUnlessAborted(std::chrono::milliseconds(static_cast<long long>(params->GetRecordLengthSec() * 1000)))) {
        if (armedHere)
            m_host.Disarm();
        return Shot::Aborted;
    }
    const Wait wait = WaitForNewData(NewDataTimeout(*params));
    if (armedHere)
        m_host.Disarm();
    return wait == Wait::Aborted ? Shot::Aborted : wait == Wait::NewData ? Shot::Data : Shot::TimedOut;
}

bool CTestBoxDriver::IsLastUnit() const
{
    if (m_currentGroup >= 0)
        return NextTestableGroup(m_currentGroup) < 0;
    if (m_currentBox >= 0)
        return m_currentBox + 1 >= m_chain->BoxCount();
    return true;
}

bool CTestBoxDriver::SetAutoSave(bool on, std::string_view box, std::string_view log)
{
    const int stackLimit = on ? 1 : m_stackLimit;
    const int fileNumber = m_fileNumber;
    m_host.ChangeParams([&](CParams& params) {
        if (on)
            params.m_nNextFileNum = fileNumber;
        params.m_bAutoSave = on;
        params.m_nStackLim = stackLimit;
    });
    if (!m_host.Boards().SetAutoSave())
        return Fail(box, log);
    return true;
}

bool CTestBoxDriver::SaveNextShot()
{
    const ParamsSnapshot params = m_host.Params();
    if (params->m_bAutoSave && params->m_nStackLim == 1)
        return true;
    return SetAutoSave(true, "TEST ABORTED: UNABLE TO RESET SEISMOGRAPH(S) AUTO SAVE ON",
                       "*** TEST ABORTED: UNABLE TO RESET SEISMOGRAPH(S) AUTO SAVE ON\n");
}

std::vector<std::filesystem::path> CTestBoxDriver::RecordFilesOfNumber() const
{
    // A record is never written over another: a taken name gets a letter after its number. Names are matched
    // without regard to case.
    const std::string number = std::to_string(m_fileNumber);
    const std::string extension = [&] {
        std::string text(FileExtension(m_host.Params()->m_fileType));
        std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::toupper(c); });
        return text;
    }();
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(ResolvePath(TestResultsFolder()), error)) {
        std::string name = entry.path().filename().string();
        std::ranges::transform(name, name.begin(), [](unsigned char c) { return std::toupper(c); });
        if (!name.ends_with(extension) || !name.starts_with(number))
            continue;
        const std::string_view rest =
            std::string_view(name).substr(number.size(), name.size() - number.size() - extension.size());
        if (rest.empty() || (rest.size() == 1 && rest[0] >= 'A' && rest[0] <= 'X'))
            files.push_back(entry.path());
    }
    std::ranges::sort(files);
    return files;
}

CTestBoxDriver::StoredCopies CTestBoxDriver::Stored()
{
    TestTapes* tapes = m_host.Params()->m_bSaveToTape ? m_host.Tapes() : nullptr;
    // Records before this one are on the tape first, so that the count tells of this one alone.
    const Clock::time_point giveUp = Clock::Now() + kTapeWait;
    while (tapes && tapes->IsBusy() && Clock::Now() < giveUp)
        Clock::Sleep(100ms);
    return {.files = RecordFilesOfNumber(), .tapeFiles = tapes ? tapes->FilesWritten() : 0};
}

bool CTestBoxDriver::RemoveSpoiledRecord(const StoredCopies& before)
{
    const ParamsSnapshot params = m_host.Params();
    // Only what this shot wrote goes: a record of the same number that was there before is a good one.
    if (params->m_bSaveToDisk) {
        std::error_code error;
        for (const std::filesystem::path& file : RecordFilesOfNumber())
            if (!std::ranges::binary_search(before.files, file))
                std::filesystem::remove(file, error);
    }
    // The tape may still be writing the record; once it is there, the retake goes over it. A record that did not
    // reach the tape leaves the tape where it is.
    if (TestTapes* tapes = params->m_bSaveToTape ? m_host.Tapes() : nullptr) {
        const Clock::time_point giveUp = Clock::Now() + kTapeWait;
        while (tapes->IsBusy() && Clock::Now() < giveUp)
            Clock::Sleep(100ms);
        if (tapes->FilesWritten() > before.tapeFiles && !tapes->BackOverLastFile())
            return Fail("TEST ABORTED: UNABLE TO MOVE THE TAPE BACK OVER A SPOILED RECORD",
                        "*** UNABLE TO MOVE THE TAPE BACK OVER A SPOILED RECORD\n");
    }
    const int fileNumber = m_fileNumber;
    m_host.ChangeParams([fileNumber](CParams& params) {
        params.m_nNextFileNum = fileNumber;
        params.m_bDoSegYReelHeader = true;
    });
    return true;
}

int CTestBoxDriver::NextTestableGroup(int previous) const
{
    const int count = ChannelCount();
    for (int group = previous + 1; group * 12 < count; ++group)
        for (int channel = group * 12; channel < std::min(count, group * 12 + 12); ++channel)
            if (channel >= static_cast<int>(m_notTested.size()) || !m_notTested[channel])
                return group;
    return -1;
}

bool CTestBoxDriver::FreezeAllBut(int first, int end)
{
    SetStatusText("Setting Freeze Channels on Seismograph(s)...");
    const int count = ChannelCount();
    m_host.ChangeParams([&](CParams& params) {
        for (int channel = 0; channel < count && channel < kMaxChannels; ++channel)
            params.m_iFreeze[channel] = first >= 0 && (channel < first || channel >= end);
    });
    if (!m_host.Boards().SetFreezeChanls())
        return Fail("TEST ABORTED: CANNOT SET FREEZE CHANNELS ON SEISMOGRAPH(S)",
                    "*** CANNOT SET FREEZE CHANNELS ON SEISMOGRAPH(S)\n");
    return true;
}

std::optional<int> CTestBoxDriver::SelectNextBoardGroup(int previous)
{
    const int group = NextTestableGroup(previous);
    if (group >= 0) {
        SetStatusText("Setting Driven Channels on Test System(s)...");
        if (!m_chain->SetDriveWords([&](int box) { return m_chain->GroupDriveWord(box, group); }))
            return std::nullopt;
    }
    if (!FreezeAllBut(group < 0 ? -1 : group * 12, group * 12 + 12))
        return std::nullopt;
    return group;
}

std::optional<int> CTestBoxDriver::SelectNextTestSystem(int previous)
{
    const int box = previous + 1 < m_chain->BoxCount() ? previous + 1 : -1;
    if (box >= 0 && !m_chain->SetDriveWords([&](int each) { return each == box ? m_chain->DrivenWord(each) : 0U; }))
        return std::nullopt;
    const int first = box < 0 ? -1 : m_systems.systems[box].firstChannel - 1;
    if (!FreezeAllBut(first, box < 0 ? 0 : m_systems.systems[box].lastChannel))
        return std::nullopt;
    return box;
}

void CTestBoxDriver::ReleaseSelection()
{
    if (m_currentGroup < 0 && m_currentBox < 0)
        return;
    m_currentGroup = m_currentBox = -1;
    m_chain->SetDriveWords([this](int box) { return m_chain->DrivenWord(box); });
    FreezeAllBut(-1, 0);
}

bool CTestBoxDriver::SetSharedSignal(bool on)
{
    return m_chain->SetSharedSignal(on);
}

bool CTestBoxDriver::HandleRemark(std::string_view line, std::string& out)
{
    if (m_remembered.empty() || m_extraTestRunning)
        return CTestDriver::HandleRemark(line, out);
    if (!RunMultiSystemExtraTest()) {
        m_host.ChangeParams([](CParams& params) { params.BuildDeadChannelList(); });
        if (!m_host.Boards().SetActiveChanls())
            Fail("TEST ABORTED: CANNOT SET ACTIVE CHANNELS ON SEISMOGRAPH(S)",
                 "*** CANNOT SET ACTIVE CHANNELS ON SEISMOGRAPH(S)\n");
        return false;
    }
    return CTestDriver::HandleRemark(line, out);
}

bool CTestBoxDriver::FinishTests()
{
    return m_remembered.empty() || RunMultiSystemExtraTest();
}

bool CTestBoxDriver::RunMultiSystemExtraTest()
{
    m_extraTestRunning = true;
    m_recordAcquired = false;
    SetStatusText("Running Extra Test for Multiple Test Systems...");
    const std::vector<std::string> remembered = std::exchange(m_remembered, {});
    // False after a failure; true when the line went through, or the operator cancelled.
    const auto run = [this](const std::string& line) {
        std::string out;
        if (!DispatchScriptLine(line, out))
            return false;
        WriteAnalysis(out);
        return true;
    };
    const auto finish = [this](bool result) {
        m_extraTestRunning = false;
        return result;
    };
    const int channels = m_systems.groupsPerBox * m_chain->BoxCount() * 12;
    for (const std::string& line :
         {fmt::sprintf("ACTIVE_CHANNELS EVEN 1-%d", channels), fmt::sprintf("DRIVE DIFF EVEN 1-%d", channels)}) {
        if (!run(line))
            return finish(false);
        if (PollAbort())
            return finish(true);
    }
    m_fileNumber += 500;
    if (!SetSharedSignal(true))
        return finish(false);
    for (const std::string& analysis : remembered) {
        const bool gain = analysis.find("GAIN") != std::string::npos;
        if (gain && analysis.find("PHASE") != std::string::npos)
            continue;
        const std::string lines[] = {fmt::sprintf("FILE %d", m_fileNumber),
                                     gain ? "ANALYSIS DO_FFT" : "ANALYSIS DO_WINDOWFFT",
                                     analysis.substr(0, analysis.find_last_not_of("\r\n") + 1)};
        for (const std::string& line : lines) {
            if (!run(line))
                return finish(false);
            if (PollAbort())
                return finish(true);
        }
    }
    m_extraTestRunning = false;
    if (!SetSharedSignal(false))
        return false;
    return RestoreChannelModes();
}

void CTestBoxDriver::SetProductionMode()
{
    if (m_chain)
        m_chain->SetProductionMode();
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

// A run that ended early leaves the boxes in test mode; one that ran through has given them back already. Production
// mode lets go of the port, which the serial uses then get back.
void CTestBoxDriver::EndTest()
{
    SetProductionMode();
    GiveBackSerialPorts();
    CTestDriver::EndTest();
}
