#pragma once

#include "platform/clock.h"
#include "survey/log/survey_log.h"
#include "survey/services.h"

#include <string>

class AcqCommands;
class CMainFrame;
class CParams;
class CSeisData;
class CStartupProgressDlg;

// The open survey: its files, its log and the arming of the boards. It lives on the GUI thread. What can be done to a
// survey is a function that takes it: see commands/, current_record.h and log/setup_writers.h.
class CLogDoc {
public:
    // The disk file whose next record "Read Next" takes.
    struct ReadNext {
        bool enabled = false;
        std::string folder;
        std::string fileName;
    };

    static constexpr std::chrono::milliseconds kArmTimeout{8000};

    CLogDoc(Services& services, CMainFrame& frame);
    CLogDoc(const CLogDoc&) = delete;
    CLogDoc& operator=(const CLogDoc&) = delete;
    ~CLogDoc();

    Services& GetServices() const { return m_services; }
    CMainFrame& Frame() const { return m_frame; } // also the parent of dialogs
    CInitInfo& Config() const { return m_services.config; }
    // The live set. Other threads see a change after Boards(), ToggleArm(), SaveParameterFiles() or the command's end.
    CParams& Params() const;
    // Publishes the parameters, and gives the commands that send them: doc.Boards().SetAcqs().
    AcqCommands& Boards() const;

    // At start-up, one of these two sets the boards up and creates the windows. False ends the start-up.
    bool OnNewDocument(CStartupProgressDlg& progress);
    bool OnOpenDocument(const std::string& logPath, CStartupProgressDlg& progress);

    // Asks the operator, and brings the boards and tapes to rest. False when the survey is to stay open.
    bool SaveModified();
    void OnCloseDocument();
    // Both of the above; the frame then closes too.
    bool CloseSurvey();

    // The log's stored path, and its file name.
    const std::string& GetPathName() const { return m_pathName; }
    std::string GetTitle() const;
    // Makes the file the survey's log, here, in the parameters and as the recent survey. False, with the old log still
    // in use, when it cannot be opened.
    bool UseLogFile(const std::string& path, SurveyLog::Mode mode);
    // Publishes the parameters too.
    void SaveParameterFiles();

    SurveyLog& Log() { return m_log; }
    // A free line, which also goes to the error log. A missing line feed is added.
    template <class... Args>
    void LogLine(const char* format, const Args&... args)
    {
        m_log.WriteLine(FormatLimited(std::string::npos, "\n", format, args...));
    }
    // An empty line, and the date and time in brackets.
    void LogTimeStamp();
    void LogShotRecord(int element, int fileNumber);

    // What the operator asked for: a failed arm counts as armed.
    bool IsArmed() const { return m_armed; }
    // While start-up's dialog is given, the outcome is listed there.
    void ToggleArm(std::chrono::milliseconds timeout = kArmTimeout, CStartupProgressDlg* progress = nullptr);
    void Disarm();

    ReadNext m_readNext;
    bool m_lastSavedHeadersFollow = false; // of the SEG-Y record that the operator saved last

private:
    bool CreateDataWindows(CStartupProgressDlg& progress);

    Services& m_services;
    CMainFrame& m_frame;
    SurveyLog m_log;
    std::string m_pathName;
    bool m_armed = false;
};

// The boards refuse new parameters while armed. This disarms them and, if they were armed, arms them again on every
// way out. Scopes may nest.
class DisarmedScope {
public:
    explicit DisarmedScope(CLogDoc& doc);
    DisarmedScope(const DisarmedScope&) = delete;
    DisarmedScope& operator=(const DisarmedScope&) = delete;
    ~DisarmedScope() { Rearm(); }

    bool WasArmed() const { return m_wasArmed; }
    // Ends the scope early.
    void Rearm();
    // Leaves the boards as they are at the end.
    void Dismiss() { m_pending = false; }

private:
    CLogDoc& m_doc;
    const bool m_wasArmed;
    bool m_pending;
};
