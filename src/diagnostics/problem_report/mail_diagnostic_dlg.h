#pragma once

#include "diagnostics/problem_report/mail.h"
#include "diagnostics/problem_report/problem_report.h"
#include "widgets/zov_dialog.h"

class TextField;

// "Email Diagnostic Report": who reports the problem and what it is. It then sends the report to support, or writes
// an instruction file that tells which files to send from another computer.
class CMailDiagnosticDlg : public CZovDialog {
public:
    CMailDiagnosticDlg(ProblemSources sources, QWidget* parent = nullptr);

    // "Run Diagnostic and Email Report from an Other PC": the diagnostic file and the instruction file.
    void OnRunFromOtherPc();

protected:
    void OnOK() override;

private:
    TextField& FieldOf(std::string CUserInfo::*member) const;
    bool Bypassed() const;
    bool CheckRequiredFields();
    ProblemReport MakeReport() const;
    // Adds each file to the message, or a line to its body where one cannot be read.
    void Attach(MailMessage& message, const std::string& label, const std::string& path) const;
    // Nothing when the operator cancels the choice of the file.
    bool SaveInstructionFile(ProblemReport& report, bool writeDiagnosticFile);

    ProblemSources m_sources;
    MailSettings m_mail;
    CUserInfo m_user;
    std::string m_description;
    // Null for the problem description.
    std::vector<std::pair<std::string CUserInfo::*, TextField*>> m_fields;
};
