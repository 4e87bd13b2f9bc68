#pragma once

// What a problem report holds: who reports it, the controller's and the computer's state in a diagnostic file, and the
// files that support needs beside it.

#include "core/logging/line_writer.h"
#include "diagnostics/problem_report/user_info.h"

#include <string>
#include <vector>

class CInitInfo;
class CParams;
class CSlaveDriver;

inline constexpr const char* kReportSubject = "Quarvel Controller TroubleShooting Report";

// What the report is taken from. Each pointer may be null when the controller has none.
struct ProblemSources {
    CParams* params = nullptr;
    const CInitInfo* config = nullptr;
    CSlaveDriver* driver = nullptr;
    bool boardsFound = false;
    std::string surveyLogPath;       // the survey log that the parameter set names
    std::string surveyParameterPath; // the open survey's parameter file; empty without a survey
};

// The user section, one call of `write` a line, each ending in `end`.
void PrintUserInformation(const CUserInfo& user, std::string_view description, const LineWriter& write,
                          std::string_view end);

// One file that support needs, with the label that the lists give it.
struct ReportFile {
    std::string label; // such as "Last Error log files"
    std::string path;  // stored
};

class ProblemReport {
public:
    ProblemReport(ProblemSources sources, CUserInfo user, std::string description);

    // Writes the diagnostic file anew, with every section; false when it could not be written whole. Its stored path
    // stays known until the next report.
    bool WriteDiagnosticFile();
    const std::string& DiagnosticPath() const { return m_diagnosticPath; }

    // The user section, the survey's parameters and the system configuration.
    std::string CollectMailBody() const;

    // With `withLogs`, the error logs: the newest up to ten and up to two of the oldest not among them; then the
    // default parameter file and the survey's, also when they are missing, so that the mail can say which of them
    // could not be read. The diagnostic file is not among them.
    std::vector<ReportFile> SupportFiles(bool withLogs) const;

    // The instruction file's list: the diagnostic file and the support files, or a line for each that is missing.
    std::string ListReportFiles() const;

private:
    std::vector<ReportFile> ParameterFiles() const;
    void WriteSections(const LineWriter& write) const;

    ProblemSources m_sources;
    CUserInfo m_user;
    std::string m_description;
    std::string m_diagnosticPath;
};
