#pragma once

#include "core/logging/line_writer.h"
#include "devices/alarms/quillane_alarm.h"
#include "model/record/data_element_pool.h"
#include "survey/log/survey_log.h"
#include "survey/services.h"

#include <chrono>
#include <optional>
#include <string>

class CMainFrame;
class CParams;
class CStartupProgressDlg;

// The open survey: its files, its log and the arming of the boards. It lives on the GUI thread. What can be done to a
// survey is a function that takes it: see current_record.h and log/setup_writers.h.
class CLogDoc {
public:
    static constexpr std::chrono::milliseconds kArmTimeout{8000};
    static constexpr const char* kClearMemoryQuestion = "Proceed will clear memory on Seismograph(s), continue?";

    CLogDoc(Services& services, CMainFrame& frame);
    CLogDoc(const CLogDoc&) = delete;
    CLogDoc& operator=(const CLogDoc&) = delete;
    ~CLogDoc();

    Services& GetServices() const { return m_services; }
    CMainFrame& Frame() const { return m_frame; } // also the parent of dialogs
    CInitInfo& Config() const { return m_services.config; }
    // The live set. Other threads see a change after a command, ToggleArm() or SaveParameterFiles().
    CParams& Params() const;
    void PublishParams() const;
    // Null without an acquisition.
    BoardCommands* Boards() const { return m_services.boards; }

    // At start-up, one of these two sets the boards up. False ends the start-up.
    bool OnNewDocument(CStartupProgressDlg& progress);
    bool OnOpenDocument(const std::string& logPath, CStartupProgressDlg& progress);

    // Asks the operator, and brings the boards to rest. False when the survey is to stay open.
    bool SaveModified();
    void OnCloseDocument();
    // Both of the above. False when the operator kept the survey.
    bool CloseSurvey();

    // The log's stored path, and its file name.
    const std::string& GetPathName() const { return m_pathName; }
    std::string GetTitle() const;
    // Hands the survey's storage switches and data folder to the saver.
    void ApplyStorageSettings();
    // Publishes the parameters too. False after telling the operator that a file could not be written.
    bool SaveParameterFiles();
    // After each record saved: the survey's parameter file keeps the next file number, so that a controller that was
    // killed starts past the last saved record and no file number repeats in the log.
    void KeepNextFileNumber();
    // Makes the file the survey's log, here, in the parameters and as the recent survey. False, with the old log still
    // in use, when it cannot be opened.
    bool UseLogFile(const std::string& path, SurveyLog::Mode mode);

    SurveyLog& Log() { return m_log; }
    // A free line, which also goes to the error log. A missing line feed is added.
    template <class... Args>
    void LogLine(const char* format, const Args&... args)
    {
        m_log.WriteLine(FormatLimited(std::string::npos, "\n", format, args...));
    }
    // An empty line, and the date and time in brackets.
    void LogTimeStamp();
    // The operator describes the survey, and the description goes into the log. False on Cancel.
    bool SetOperatorLog();
    // The shot line of a record, which waits for the status of its file unless none will come.
    void LogShotRecord(int element, int fileNumber);

    // What the operator asked for: a failed arm counts as armed.
    bool IsArmed() const { return m_armed; }
    // While start-up's dialog is given, the outcome is listed there.
    void ToggleArm(std::chrono::milliseconds timeout = kArmTimeout, CStartupProgressDlg* progress = nullptr);
    void Disarm();
    void TriggerManualShot();
    // A shot in replace-only mode whose record is measured for its noise. False when the operator declined, or the
    // boards refused the mode.
    bool RunNoiseTest();

    // Each record that the acquisition finishes: it becomes the current one and gets its line in the log.
    void TakeNewRecord(RecordHold record, int fileNumber);
    // The shots of the running auto-trigger sequence; the sequence ends with EndAutoTriggerMode.
    int AutoTriggerCount() const { return m_autoTriggerShots; }
    void EndAutoTriggerMode();

    // A step of opening a survey: the data windows and the log window, at their stored places.
    bool CreateDataWindows(CStartupProgressDlg& progress);

    bool m_lastSavedHeadersFollow = false; // of the SEG-Y record that the operator saved last
    std::string m_pickFolder;              // where break and spread files were last chosen, stored path

private:
    struct SetupStep;

    bool UseNewLog(const std::string& path);
    bool RunSteps(std::span<const SetupStep> steps, CStartupProgressDlg& progress);
    bool SetUpNewSurvey(CStartupProgressDlg& progress);
    bool SetUpOpenedSurvey(CStartupProgressDlg& progress);
    void ReviewChangedLayout();
    void TakeLogPath(const std::string& path);
    bool MayLeaveRecordsUnsaved();
    // The flag, and the alarm's watch for missed shots.
    void SetArmed(bool armed);

    Services& m_services;
    CMainFrame& m_frame;
    SurveyLog m_log;
    std::string m_pathName;
    bool m_armed = false;
    std::optional<int> m_storedNextFileNum; // in the survey's parameter file, as far as this run wrote it
    bool m_nextFileNumWriteFailed = false;
    // Scopes that hold the survey (a test, a dialog): the parameters may then be a test's own, which never reach the
    // survey's parameter file between its saves.
    int m_heldScopes = 0;
    friend class DisarmedScope;
    int m_autoTriggerShots = 0;
    RecordHold m_current; // the new record stays in memory until the next one
};

// The boards refuse new parameters while armed. This disarms them and, if they were armed, arms them again on every
// way out. Scopes may nest.
class DisarmedScope {
public:
    explicit DisarmedScope(CLogDoc& doc);
    DisarmedScope(const DisarmedScope&) = delete;
    DisarmedScope& operator=(const DisarmedScope&) = delete;
    ~DisarmedScope();

    bool WasArmed() const { return m_wasArmed; }
    // Ends the scope early.
    void Rearm();

private:
    CLogDoc& m_doc;
    const bool m_wasArmed;
    bool m_pending;
    bool m_holding = true;
    std::optional<CQuillaneAlarm::ShotHold> m_shotsHeld;
};
