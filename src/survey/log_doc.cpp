#include "survey/log_doc.h"

#include "core/files/file_helpers.h"
#include "core/files/folders.h"
#include "core/logging/error_log.h"
#include "core/operator/frame_messages.h"
#include "core/operator/messages.h"
#include "devices/alarms/quillane_alarm.h"
#include "display/display_windows.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "model/params/params_file.h"
#include "model/params/side_logs.h"
#include "model/record/data_element_pool.h"
#include "network/acquisition/delivery/window_mailboxes.h"
#include "network/slave_driver.h"
#include "platform/drives.h"
#include "storage/media/tape_drive_set.h"
#include "survey/commands/geometry_commands.h"
#include "survey/commands/survey_commands.h"
#include "survey/current_record.h"
#include "survey/dialogs/new_log_dialog.h"
#include "survey/dialogs/operator_log_dialog.h"
#include "survey/frame/main_frame.h"
#include "survey/log/setup_writers.h"
#include "survey/survey_files.h"
#include "widgets/common/startup_progress_dlg.h"
#include "widgets/message_dialog.h"
#include "widgets/wait_cursor.h"

#include <filesystem>
#include <fmt/printf.h>

// One step of setting the boards up: its text in the start-up dialog, what it does, and whether a failure ends the
// set-up. A step without lines reports through what it calls.
struct CLogDoc::SetupStep {
    const char* text;
    std::function<bool(CLogDoc&)> run;
    const char* succeeded = nullptr;
    const char* failed = nullptr;
    bool stopsOnFailure = false;
};

namespace {

using Step = std::function<bool(CLogDoc&)>;

// A command that only the acquisition can send; without one the step has nothing to do.
Step ToBoards(bool (BoardCommands::*command)())
{
    return [command](CLogDoc& doc) {
        doc.PublishParams();
        return doc.Boards() == nullptr || (doc.Boards()->*command)();
    };
}

bool DisarmBoards(CLogDoc& doc)
{
    bool busy = false;
    return doc.Boards() == nullptr || doc.Boards()->Arm(false, busy);
}

bool SetTotalBoards(CLogDoc& doc)
{
    return doc.GetServices().run.noBoards || doc.GetServices().driver.Init().SetTotalQuarvelCmd();
}

// Runs a writer and goes on.
Step Writes(void (*writer)(CLogDoc&))
{
    return [writer](CLogDoc& doc) {
        writer(doc);
        return true;
    };
}

std::string TimeStampLine()
{
    const LocalTime now = Clock::Local();
    const std::tm& t = now.fields;
    return fmt::sprintf("[%02d/%02d/%d %02d:%02d:%02d.%02d]\n", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900, t.tm_hour,
                        t.tm_min, t.tm_sec, now.milliseconds / 10);
}

} // namespace

CLogDoc::CLogDoc(Services& services, CMainFrame& frame)
    : m_services(services), m_frame(frame), m_log([&services] {
          const CParams& p = services.params.Live();
          return SurveyLog::Shown{.errors = p.m_bReportErrorMsg, .noisyChannels = p.m_bReportNoisyChanl};
      })
{
    // A folder that cannot be made fails the survey's first file in it, which reports it.
    static_cast<void>(CreateMyDirectory(SurveyFolder()));
    if (m_services.notices)
        m_services.notices->Of(WindowKind::Document).Open([this](RecordNotice& notice) {
            TakeNewRecord(std::move(notice.record), notice.fileNumber);
            return 0;
        });
}

CLogDoc::~CLogDoc()
{
    if (m_services.notices)
        m_services.notices->Of(WindowKind::Document).Close();
    if (m_frame.Survey() == this)
        m_frame.SetSurvey(nullptr);
}

CParams& CLogDoc::Params() const
{
    return m_services.params.Live();
}

void CLogDoc::PublishParams() const
{
    m_services.params.Publish();
}

std::string CLogDoc::GetTitle() const
{
    return GetPathFileName(m_pathName);
}

bool CLogDoc::OnNewDocument(CStartupProgressDlg& progress)
{
    if (!m_services.run.useNewParams && FileExists(DefaultParameterPath()))
        LoadParameterFile(Params(), ResolvePath(DefaultParameterPath()), Config(), false);

    NewSurveyEntries entries;
    entries.tapeLabel = Params().m_nTapeLabel;
    entries.land = !Params().IsMarine();
    CNewLogDialog dialog(entries, {.checkFile = true, .showSurveyType = true}, &m_frame);
    if (!dialog.DoModal())
        return false;

    CParams& p = Params();
    p.m_iLineNumber = entries.lineNumber;
    p.m_nTapeLabel = entries.tapeLabel;
    p.m_SurveyType = entries.land ? SurveyType::Land : SurveyType::Marine;
    const std::string path = SurveyLogPath(entries.name, entries.lineNumber);
    if (!UseNewLog(path))
        return false;
    std::filesystem::remove(ResolvePath(path.substr(0, path.size() - 4) + ".dat"));

    LogLine("\n");
    m_log.WriteSurveyLog(SurveyLog::kFreeLine, TimeStampLine(), false, true);
    LogLine("New Survey ");
    SetArmed(false);
    return SetUpNewSurvey(progress) && CreateDataWindows(progress);
}

bool CLogDoc::OnOpenDocument(const std::string& logPath, CStartupProgressDlg& progress)
{
    if (!m_log.Open(logPath, SurveyLog::Mode::Append)) {
        // With no survey log, the error log is where the reason stays.
        const std::string text =
            fmt::sprintf("Cannot open the survey log %s\n%s", logPath, m_log.OpenError().message());
        AppendErrorLogLine("*** %s", text);
        ShowMessage(&m_frame, text, BoxIcon::Error);
        return false;
    }
    const std::string prm = ParameterPathOfLog(logPath);
    if (LoadParameterFile(Params(), ResolvePath(prm), Config(), false) != ParamsLoadResult::Loaded)
        ShowMessage(&m_frame, "Unable to read file for setting Acq parameters.", BoxIcon::Warning);
    Params().m_iLineNumber = LineNumberOfLog(logPath);
    TakeLogPath(logPath);
    ApplyStorageSettings();
    SetArmed(false);
    return SetUpOpenedSurvey(progress) && CreateDataWindows(progress);
}

bool CLogDoc::UseNewLog(const std::string& path)
{
    if (!m_log.Open(path, SurveyLog::Mode::Overwrite)) {
        ShowMessage(&m_frame, fmt::sprintf("File %s\n\nCannot create this file.\n", path), BoxIcon::Warning);
        return false;
    }
    TakeLogPath(path);
    return true;
}

bool CLogDoc::UseLogFile(const std::string& path, SurveyLog::Mode mode)
{
    if (!m_log.Open(path, mode))
        return false;
    TakeLogPath(path);
    return true;
}

void CLogDoc::TakeLogPath(const std::string& path)
{
    m_pathName = path;
    Params().m_LogFileName = path;
    Params().m_LogFileTitle = GetPathFileName(path);
    StoreRecentSurvey(GetPathFileName(path));
    m_services.sideLogs.ReopenSideLogs(path, m_services.run.logSerialStringsIn);
    m_frame.UpdateTitle();
}

bool CLogDoc::RunSteps(std::span<const SetupStep> steps, CStartupProgressDlg& progress)
{
    for (const SetupStep& step : steps) {
        if (step.text) {
            progress.SetStatusText(step.text);
            progress.StepIt();
        }
        const bool succeeded = step.run(*this);
        if (const char* line = succeeded ? step.succeeded : step.failed)
            progress.AddLogLine(line);
        if ((!succeeded && step.stopsOnFailure) || progress.WaitWhilePaused())
            return false;
    }
    return true;
}

bool CLogDoc::SetUpNewSurvey(CStartupProgressDlg& progress)
{
    const SetupStep steps[] = {
        {"Disarming Boards", DisarmBoards, "Disarming Completed Successfully", "Disarming Failed"},
        {"Setting Total Boards", SetTotalBoards, "Setting Total Boards Succeed", "Setting Total Boards Failed"},
        {"Setting Killed Channels", ToBoards(&BoardCommands::SetKillChannels),
         "Setting Killed Channels Completed Successfully", "Setting Killed Channels Failed"},
        // A crosswell survey shares its channels out among the profiles before the boards calibrate.
        {nullptr, SetUpCrosswellGeometry, nullptr, nullptr, true},
        {"Setting Calibration Mode",
         [](CLogDoc& doc) {
             const bool set = ToBoards(&BoardCommands::SetCalibrationMode)(doc);
             LogCalibration(doc);
             return set;
         },
         "Setting Calibration Mode Completed Successfully", "Setting Calibration Mode Failed"},
        {"Clearing Acquisition Board Memory", ToBoards(&BoardCommands::ClearAcqMemory),
         "Clearing Acquisition Board Memory Succeed", "Clearing Acquisition Board Memory Failed"},
        {nullptr, SetUpMarineGeometry, nullptr, nullptr, true},
        {"Setting Acquisition Parameters",
         [](CLogDoc& doc) {
             const bool set = ToBoards(&BoardCommands::SetAcqs)(doc);
             LogCorrelation(doc);
             LogStackMode(doc);
             LogSampling(doc);
             LogFilters(doc);
             LogAcquisitionOptions(doc);
             return set;
         },
         nullptr, nullptr, true},
        {nullptr, SetUpGeophoneInterval, nullptr, nullptr, true},
        {"Setting PreampGains",
         [](CLogDoc& doc) {
             doc.Params().ComputeChannelGains(doc.Config());
             const bool set = ToBoards(&BoardCommands::SetPreampGains)(doc);
             LogGainStyle(doc);
             return set;
         },
         nullptr, nullptr, true},
        {nullptr, SetUpSpread, nullptr, nullptr, true},
        {nullptr,
         [](CLogDoc& doc) {
             // Every new survey numbers its files from 1.
             doc.Params().m_nNextFileNum = 1;
             return true;
         }},
        {"Setting Storage Parameters",
         [](CLogDoc& doc) {
             // The media manager takes the settings as on reopening, so that the log tells the truth.
             doc.ApplyStorageSettings();
             LogStorageSettings(doc);
             return true;
         }},
        {"Setting Operator Log", [](CLogDoc& doc) { return doc.SetOperatorLog(); }, nullptr, nullptr, true},
        {"Setting Trigger Option",
         [](CLogDoc& doc) {
             if (doc.Params().IsMarine())
                 doc.Params().m_iTriggerHoldoff = 0;
             const bool set = ToBoards(&BoardCommands::SetTriggerHoldoff)(doc) &&
                              ToBoards(&BoardCommands::SetTriggerSensitivity)(doc) &&
                              ToBoards(&BoardCommands::SetMasterTrigger)(doc);
             LogTriggerSettings(doc);
             return set;
         },
         nullptr, nullptr, true},
    };
    return RunSteps(steps, progress) && SaveParameterFiles();
}

bool CLogDoc::SetUpOpenedSurvey(CStartupProgressDlg& progress)
{
    const SetupStep steps[] = {
        {"Disarming Boards", DisarmBoards, "Disarming Completed Successfully", "Disarming Failed"},
        {"Setting Total Boards", SetTotalBoards, "Setting Total Boards Succeed", "Setting Total Boards Failed"},
        {"Setting Calibration Mode", ToBoards(&BoardCommands::SetCalibrationMode),
         "Setting Calibration Mode Completed Successfully", "Setting Calibration Mode Failed"},
        {"Setting Killed Channels", ToBoards(&BoardCommands::SetKillChannels),
         "Setting Killed Channels Completed Successfully", "Setting Killed Channels Failed"},
        {"Clearing Acquisition Board Memory", ToBoards(&BoardCommands::ClearAcqMemory),
         "Clearing Acquisition Board Memory Succeed", "Clearing Acquisition Board Memory Failed"},
        {nullptr,
         [](CLogDoc& doc) {
             doc.LogLine("\n");
             doc.Log().WriteSurveyLog(SurveyLog::kFreeLine, TimeStampLine(), false, true);
             if (doc.Params().m_bCrosswellSurvey)
                 doc.LogLine("Restarting Survey at Fan Number %d", doc.Params().m_iLineNumber);
             else
                 doc.LogLine("Restarting Survey at Line Number %d", doc.Params().m_iLineNumber);
             return true;
         }},
        {"Setting Acquisition Parameters",
         [](CLogDoc& doc) {
             const bool set = ToBoards(&BoardCommands::SetAcqs)(doc);
             LogCorrelation(doc);
             LogStackMode(doc);
             LogSampling(doc);
             LogFilters(doc);
             LogCalibration(doc);
             LogAcquisitionOptions(doc);
             return set;
         },
         "Setting Acquisition Parameters Completed Successfully", "Setting Acquisition Parameters Failed"},
        {"Setting Active Channels", ToBoards(&BoardCommands::SetActiveChanls),
         "Setting Active Channels Completed Successfully", "Setting Active Channels Failed"},
        {"Setting Freeze Channels", ToBoards(&BoardCommands::SetFreezeChanls),
         "Setting Freeze Channels Completed Successfully", "Setting Freeze Channels Failed"},
        {"Setting Preampgain",
         [](CLogDoc& doc) {
             doc.Params().ComputeChannelGains(doc.Config());
             return ToBoards(&BoardCommands::SetPreampGains)(doc);
         },
         "Setting Preampgain Completed Successfully", "Setting Preampgain Failed"},
        {nullptr,
         [](CLogDoc& doc) {
             LogGainStyle(doc);
             ToBoards (&BoardCommands::SetNoiseSuppression)(doc);
             if (!doc.Params().IsMarine())
                 LogShotLocation(doc);
             LogStorageSettings(doc);
             return true;
         }},
        {"Setting Trigger Holdoff", ToBoards(&BoardCommands::SetTriggerHoldoff),
         "Setting Trigger Holdoff Completed Successfully", "Setting Trigger Holdoff Failed"},
        {"Setting Trigger Sensitivity", ToBoards(&BoardCommands::SetTriggerSensitivity),
         "Setting Trigger Sensitivity Completed Successfully", "Setting Trigger Sensitivity Failed"},
        {"Setting Master Trigger", ToBoards(&BoardCommands::SetMasterTrigger),
         "Setting Master Trigger Completed Successfully", "Setting Master Trigger Failed"},
        {nullptr, Writes(LogTriggerSettings)},
        {"Clearing Acquisition Board Memory", ToBoards(&BoardCommands::ClearAcqMemory),
         "Clearing Acquisition Board Memory Succeed", "Clearing Acquisition Board Memory Failed"},
    };
    return RunSteps(steps, progress);
}

bool CLogDoc::SetOperatorLog()
{
    COperatorLogDlg dialog(Params().m_bCrosswellSurvey, &m_frame);
    if (!dialog.DoModal())
        return false;
    m_log.WriteSurveyLog(SurveyLog::kFreeLine, "\n", false, false);
    for (const std::string& line : ReadOperatorLogTemplate())
        LogLine("%s", line);
    m_log.WriteSurveyLog(SurveyLog::kFreeLine, "\n", false, false);
    return true;
}

bool CLogDoc::CreateDataWindows(CStartupProgressDlg& progress)
{
    if (DisplayWindows* displays = m_services.displays) {
        progress.SetStatusText("Creating Data Windows");
        // The kinds that have no window here yet give none.
        for (const WindowKind kind :
             {WindowKind::Shot, WindowKind::Noise, WindowKind::Spectral, WindowKind::Pilot, WindowKind::Trigger,
              WindowKind::Gather1, WindowKind::Gather2, WindowKind::Gather3, WindowKind::NoiseMonitor, WindowKind::Aux})
            displays->CreateFrame(kind, m_frame.Area());
    }
    progress.SetStatusText("Creating Log Window");
    m_frame.SetSurvey(this);
    // The places of the last run may be those of a larger screen.
    m_frame.FitWindows();
    m_frame.RestoreWindowOrder();
    // A window without a stored place opens over most of the frame, on the ones made before it, and the log window
    // comes over them all: the shot window, where the record saved next is seen, goes in front.
    if (DisplayWindows* displays = m_services.displays; displays && displays->AnyUnplaced())
        m_frame.BringToFront(displays->Frame(WindowKind::Shot));
    Params().ResetSegYCounters();
    ReviewChangedLayout();
    m_services.run.dataWindowsCreated = true;
    return true;
}

// Lines or boards added or taken away since the last run move the channels under the spread, so the operator looks the
// spread over before the first shot. The layout is stored again with the change seen, so that it is asked once. A
// streamer is laid out on the channels there are: it is looked over when they no longer give it the hydrophones and aux
// channels that it had, until the operator accepts it in the marine geometry.
void CLogDoc::ReviewChangedLayout()
{
    const bool streamerChanged = Params().IsMarine() && !Params().ComputeMarineChannelLayout();
    if (!Config().m_bGeometryChanged && !streamerChanged)
        return;
    ShowMessage(&m_frame,
                "Number of lines or Quarvels or repeaters or channels is\ndifferent than last time you used the "
                "system.\nCheck that channels configuration is still valid.\n",
                BoxIcon::Error);
    EditGeometry(*this, false);
    Config().WriteQuarvelLayoutToIniFile();
}

bool CLogDoc::SaveParameterFiles()
{
    PublishParams();
    bool saved = true;
    for (const std::string& path :
         {m_pathName.empty() ? std::string() : ParameterPathOfLog(m_pathName), DefaultParameterPath()}) {
        if (path.empty())
            continue;
        if (const Replacement replaced = SaveParameterFile(Params(), ResolvePath(path))) {
            const std::string text = ReplaceFailureText("the parameter file", path, replaced);
            FormatLogMessage("*** %s\n", text);
            PostMessageBox(text, BoxIcon::Error);
            saved = false;
        }
    }
    if (saved)
        m_storedNextFileNum = Params().m_nNextFileNum.Get();
    PostFrameCommand(CommandId::RedrawGeometry);
    return saved;
}

void CLogDoc::KeepNextFileNumber()
{
    const int next = Params().m_nNextFileNum;
    if (m_pathName.empty() || m_storedNextFileNum == next || m_heldScopes > 0)
        return;
    // The whole file, written as every save of the parameters writes it: a new file renamed over the old one.
    const std::string path = ParameterPathOfLog(m_pathName);
    if (const Replacement replaced = SaveParameterFile(Params(), ResolvePath(path))) {
        // Said once, not at every shot, until a write succeeds again.
        if (!std::exchange(m_nextFileNumWriteFailed, true)) {
            const std::string text =
                replaced.FolderNotFlushed()
                    ? fmt::sprintf("NEXT FILE NUMBER %d IS IN %s BUT MAY NOT BE ON THE DISK: ITS FOLDER COULD NOT BE "
                                   "FLUSHED: %s",
                                   next, path, replaced.error.message())
                    : fmt::sprintf("NEXT FILE NUMBER %d NOT KEPT IN %s: %s", next, path, replaced.error.message());
            FormatLogMessage("*** %s\n", text);
            PostMessageBox(text, BoxIcon::Error);
        }
        return;
    }
    m_nextFileNumWriteFailed = false;
    m_storedNextFileNum = next;
}

// Records that wait for tape are lost with the program; the operator is asked twice, and Enter keeps them.
bool CLogDoc::MayLeaveRecordsUnsaved()
{
    const RecordSaver* saver = m_services.saver;
    const int pending = saver ? saver->GetPendingJobCount() : 0;
    if (pending <= 0)
        return true;
    if (!Confirm(
            &m_frame,
            fmt::sprintf("%d files are still left in buffer and disk.\nThey have not yet been written to tape\n DO "
                         "YOU WANT TO CONTINUE WITHOUT SAVING?",
                         pending),
            BoxDefault::Second))
        return false;
    return ShowMessage(
               &m_frame,
               "LAST WARNING: DATA LEFT IN BUFFER WILL BE LOST.\nDATA LEFT IN DRIVE CAN BE WRITTEN TO TAPE LATER "
               "WITH TAPE SOFTWARE\n\nCONTINUE WITHOUT SAVING?",
               {BoxButtons::YesNo, BoxIcon::Warning, BoxDefault::Second}) == BoxAnswer::Yes;
}

bool CLogDoc::SaveModified()
{
    if (!m_services.run.closeWithoutQuestions &&
        !Confirm(&m_frame, "Do you wish to terminate survey?", BoxDefault::First))
        return false;
    if (!MayLeaveRecordsUnsaved())
        return false;
    if (m_armed)
        ToggleArm();
    const WaitCursor wait;
    // The tape is closed behind its last file, so that the next run can append to it.
    TapeDriveSet* tapes = m_services.tapes;
    const bool loaded = tapes && tapes->HasSelection();
    m_frame.SetStatusText(loaded ? "Closing Log File and Ejecting Tape" : "Closing Log File");
    if (loaded)
        tapes->EjectTapes(true);
    SaveParameterFiles();
    return true;
}

void CLogDoc::ApplyStorageSettings()
{
    if (RecordSaver* saver = m_services.saver)
        saver->ApplyStorageSettings(Params());
}

void CLogDoc::OnCloseDocument()
{
    if (m_services.notices)
        m_services.notices->Of(WindowKind::Document).Close();
    m_current.Release();
    // While every window is still there to be counted.
    m_frame.StoreWindowOrder();
    if (m_services.displays)
        m_services.displays->DestroyFrames();
    m_frame.SetSurvey(nullptr);
    SaveParameterFiles();
    m_log.Close();
    m_services.sideLogs.CloseSideLogs();
}

bool CLogDoc::CloseSurvey()
{
    if (!SaveModified())
        return false;
    OnCloseDocument();
    return true;
}

void CLogDoc::LogTimeStamp()
{
    m_log.WriteSurveyLog(SurveyLog::kFreeLine, "\n", false, true);
    m_log.WriteSurveyLog(SurveyLog::kFreeLine, TimeStampLine(), false, true);
}

void CLogDoc::TakeNewRecord(RecordHold record, int fileNumber)
{
    if (!record)
        return;
    if (Params().m_triggerMode == TriggerMode::Auto)
        ++m_autoTriggerShots;
    const int element = record.Index();
    m_log.CountRecord(record->m_lfAverageNoise, record->m_lfLargestNoise);
    m_current = std::move(record);
    LogShotRecord(element, fileNumber);
    m_frame.RefreshStatus();
}

void CLogDoc::EndAutoTriggerMode()
{
    m_autoTriggerShots = 0;
    Params().m_triggerMode = TriggerMode::Standard;
    Disarm();
    PublishParams();
    if (Boards())
        Boards()->SetTriggerSensitivity();
    SaveParameterFiles();
    LogTriggerSettings(*this);
}

void CLogDoc::LogShotRecord(int element, int fileNumber)
{
    CSeisData* record = m_services.pool.Find(element);
    if (!record)
        return;
    const CParams& p = Params();
    std::string line;
    std::optional<StackDepths> depths;
    bool read = false;
    {
        const auto lock = record->Lock();
        depths = record->m_StackDepths;
        const std::tm t = record->GetLocalTime();
        const DataState state = record->GetDataState();
        read = state == DataState::ReadFromDisk || state == DataState::ReadFromTape;
        // A file read whose name holds no number is known in the log by its name.
        const bool unnumbered = fileNumber == 0 && read && !record->m_FileName.empty();
        const std::string number = unnumbered ? record->m_FileName : std::to_string(fileNumber);
        line = fmt::sprintf(record->m_fileType == FileType::SegY
                                ? " FFID %7s (Stack %2d, Shot Loc: %g %s) %.2d:%.2d:%.2d.%.2d %.2d/%.2d/%d "
                                : " File %7s (Stack %2d, Shot Loc: %g %s) %.2d:%.2d:%.2d.%.2d %.2d/%.2d/%d ",
                            number, record->GetMaxStackCount(), record->m_fSourceLocation,
                            record->m_bMetric ? "Meters" : "Feet", t.tm_hour, t.tm_min, t.tm_sec,
                            record->m_nTimeStampMs / 10, t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
    }
    if (depths)
        LogLine("File %7d 1st stack depth %.2f, last stack depth %.2f, calculated depth %.2f", fileNumber,
                depths->first / 1000.0, depths->last / 1000.0, depths->calculated / 1000.0);
    // A record that will not be saved gets no status. Nor can a record of file 0 wait for one, since a status for file
    // 0 is a line of its own: a record of file 0 that was read is given its status here, as the reader posts none.
    if (fileNumber == 0 && read)
        line += "READ\n";
    const bool noStatusComes = record->GetMaxStackCount() < p.m_nStackLim || !p.m_bAutoSave || fileNumber == 0;
    m_log.WriteSurveyLog(fileNumber, line, noStatusComes, false);
    // The operator hears of every shot that reaches the log, saved or not.
    if (p.m_bAudibleShot)
        PostPlaySound(SoundCommand::ShotReceived);
}

void CLogDoc::ToggleArm(std::chrono::milliseconds timeout, CStartupProgressDlg* progress)
{
    BoardCommands* boards = Boards();
    const bool arming = !m_armed;
    if (arming) {
        m_frame.WaitForReady({}, timeout);
    }
    if (progress)
        progress->SetStatusText("Sending Arm Command");
    PublishParams();
    bool busy = false;
    // Without boards every command counts as sent, as it would to boards that are not there.
    const bool sent = boards ? boards->Arm(arming, busy) : m_services.run.noBoards;
    // The flag is what the operator asked for, so that the next toggle undoes it whatever the boards did.
    SetArmed(arming);
    if (progress) {
        progress->AddLogLine(sent ? "Sending Arm Command Succeed" : "Sending Arm Command Failed");
        progress->AddLogLine(busy ? "Quarvel Busy After Sending Arm Command"
                                  : "Quarvel Not Busy After Sending Arm Command");
    }
    if (arming && (!sent || busy))
        LogLine("*** ARMING FAILED%s", busy ? ": A BOARD STAYED BUSY" : "");
    if (arming)
        m_services.driver.WaitForCommandLock();
}

void CLogDoc::SetArmed(bool armed)
{
    m_armed = armed;
    if (CQuillaneAlarm* alarm = m_services.driver.Watchdog())
        alarm->SetArmed(armed);
}

void CLogDoc::Disarm()
{
    if (!m_armed)
        return;
    SetArmed(false);
    bool busy = false;
    if (Boards())
        Boards()->Arm(false, busy);
}

void CLogDoc::TriggerManualShot()
{
    BoardCommands* boards = Boards();
    if (!boards)
        return;
    // Disarmed boards take no shot: the status bar's word is the boards' state, and a trigger never arms them behind
    // it.
    if (!m_armed) {
        LogLine("*** NO SHOT: THE SYSTEM IS DISARMED (KEY 1 ARMS IT)");
        return;
    }
    Clock::Sleep(1s);
    const CParams& p = Params();
    // A trigger that the boards refused, or never confirmed, is a shot that may not come: the operator must not wait
    // for it unwarned.
    if (p.m_nTriggerSensitivity < 100 && p.m_triggerMode != TriggerMode::Auto && !boards->ManualTrigger())
        LogLine("*** THE BOARDS DID NOT CONFIRM THE TRIGGER: IF NO SHOT COMES, PRESS T AGAIN");
}

bool CLogDoc::RunNoiseTest()
{
    BoardCommands* boards = Boards();
    if (!boards)
        return false;
    const bool armedBefore = m_armed;
    DisarmedScope disarmed(*this);
    CParams& p = Params();
    if (p.m_iStackCount != 0 && p.m_nStackLim > 1) {
        if (!Confirm(&m_frame, kClearMemoryQuestion))
            return false;
        ClearCurrentDataElement(*this);
    }
    if (p.m_nClateMode != StackMode::Replace) {
        if (!Confirm(&m_frame, "About set to be REPLACE ONLY mode for noise test, continue?"))
            return false;
        // A noise test is one shot as long as the record, uncorrelated; the mode stays after the test.
        const auto correlation = p.m_iAcqCorrelationType;
        const auto stackMode = p.m_nClateMode;
        const int acquisitionLength = p.m_nAcqLen;
        const int pilotLength = p.m_nPilotLen;
        const int stackLimit = p.m_nStackLim;
        p.m_iAcqCorrelationType = CorrelationType::None;
        p.m_nClateMode = StackMode::Replace;
        p.m_nAcqLen = p.m_nRecordLen;
        p.m_nPilotLen = 0;
        p.m_nStackLim = 1;
        PublishParams();
        if (!boards->SetAcqs()) {
            PostMessageBox("Cannot set acquisition mode to REPLACE ONLY for noise test", BoxIcon::Warning);
            p.m_iAcqCorrelationType = correlation;
            p.m_nClateMode = stackMode;
            p.m_nAcqLen = acquisitionLength;
            p.m_nPilotLen = pilotLength;
            p.m_nStackLim = stackLimit;
            PublishParams();
            return false;
        }
        p.m_iStackCount = 0;
        if (CSeisData* stacked = m_services.pool.Find(p.m_iPreviousStackedDataNdx))
            stacked->ClearInUseFlags(InUse::kPreviousStack);
        p.m_iPreviousStackedDataNdx = -1;
    }
    LogLine("Noise Test (File %d)...", p.m_nNextFileNum);
    p.m_bIsNoiseTest = true;
    PublishParams();
    // The noise monitor follows the boards' arming; the trigger waits until it listens.
    constexpr auto kSettleWait = 5000ms;
    m_frame.WaitUntil([](const BoardCommands& b) { return b.IsNoiseMonitorSettled(false); }, kSettleWait);
    if (!m_armed)
        ToggleArm();
    m_frame.WaitUntil([](const BoardCommands& b) { return b.IsNoiseMonitorSettled(true); }, kSettleWait);
    boards->ManualTrigger();
    // The arming is left as it was.
    disarmed.Rearm();
    if (!armedBefore && m_armed)
        ToggleArm();
    return true;
}

DisarmedScope::DisarmedScope(CLogDoc& doc) : m_doc(doc), m_wasArmed(doc.IsArmed()), m_pending(m_wasArmed)
{
    // What the scope holds (a test and its verdict, a dialog) takes no shot, even where it arms the boards itself.
    if (CQuillaneAlarm* alarm = doc.GetServices().driver.Watchdog())
        m_shotsHeld.emplace(*alarm);
    ++m_doc.m_heldScopes;
    if (m_wasArmed)
        m_doc.ToggleArm();
}

DisarmedScope::~DisarmedScope()
{
    Rearm();
}

void DisarmedScope::Rearm()
{
    if (std::exchange(m_holding, false))
        --m_doc.m_heldScopes;
    m_shotsHeld.reset();
    if (m_pending && !m_doc.IsArmed())
        m_doc.ToggleArm();
    m_pending = false;
}
