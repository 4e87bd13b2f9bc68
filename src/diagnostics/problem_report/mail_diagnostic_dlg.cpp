#include "diagnostics/problem_report/mail_diagnostic_dlg.h"

#include "core/files/folders.h"
#include "platform/drives.h"
#include "platform/file.h"
#include "platform/text.h"
#include "widgets/common/file_dialogs.h"
#include "widgets/message_dialog.h"
#include "widgets/wait_cursor.h"

#include <filesystem>

namespace {

struct UserRow {
    std::string CUserInfo::*member;
    const char* name;
    const char* label;
};

// In the order of the dialog.
const UserRow kRows[] = {
    {&CUserInfo::firstName, "firstName", "* First Name:"},
    {&CUserInfo::lastName, "lastName", "* Last Name:"},
    {&CUserInfo::companyName, "companyName", "* Company Name:"},
    {&CUserInfo::address, "address", "Mailing Address:"},
    {&CUserInfo::city, "city", "City:"},
    {&CUserInfo::zipCode, "zipCode", "Zip Code:"},
    {&CUserInfo::state, "state", "State:"},
    {&CUserInfo::country, "country", "Country:"},
    {&CUserInfo::phoneNumber, "phoneNumber", "Phone Number:"},
    {&CUserInfo::faxNumber, "faxNumber", "Fax Number:"},
    {&CUserInfo::email, "email", "* Email:"},
    {&CUserInfo::serialNumber, "serialNumber", "* Seismograph Serial Number:"},
    {&CUserInfo::salesOrderNumber, "salesOrderNumber", "Sales Order Number:"},
};

struct RequiredField {
    std::string CUserInfo::*member; // null for the problem description
    const char* message;
};

// Checked in this order unless the fax field holds the bypass code.
const RequiredField kRequired[] = {
    {&CUserInfo::firstName, "Please enter your first name"},
    {&CUserInfo::lastName, "Please enter your last name"},
    {&CUserInfo::companyName, "Please enter your company name"},
    {&CUserInfo::email, "Please enter email address to reply"},
    {&CUserInfo::serialNumber, "Please enter Brenlo Serial Number"},
    {nullptr, "Please describe the problem"},
};

std::string QuestionText(const MailSettings& mail)
{
    return fmt::sprintf("The report is now ready to be sent. Information logged from the last ten times you ran the "
                        "controller can also be sent. If the problem happened earlier, please manually send the log "
                        "files created before the last ten runs. The log files are located in %s with the prefix "
                        "\x93QV__Error__\x94 and the extension \x93.log\x94.\n Email the files to ",
                        MakeParamsFilePath(kDiagnosticFolder)) +
           mail.supportAddress +
           " and note in the subject line \x93Quarvel Controller Troubleshooting Report\x94. \nDo you want to send "
           "the last ten log files with the report?  Answering this question will also send the report";
}

std::string FileName(const std::string& stored)
{
    return FromUtf8(ResolvePath(stored).filename().native());
}

} // namespace

CMailDiagnosticDlg::CMailDiagnosticDlg(ProblemSources sources, QWidget* parent)
    : CZovDialog("Email Diagnostic Report", parent), m_sources(std::move(sources)), m_mail(MailSettings::Load())
{
    m_user.Load();
    Form& form = Body();
    form.Label("header", "Please Enter Contact Information and Click \"Email Report\"");
    Form& fields = form.Grid(2);
    for (const UserRow& row : kRows) {
        TextField& field = fields.Text(row.name, row.label, &(m_user.*row.member)).Width(30);
        if (row.member == &CUserInfo::serialNumber || row.member == &CUserInfo::salesOrderNumber)
            field.MaxLength(CUserInfo::kMaxOrderNumber);
        m_fields.emplace_back(row.member, &field);
    }
    form.Label("* Problem Description:");
    m_fields.emplace_back(nullptr, &form.Memo("description", &m_description, 8));

    OkButton().SetText("Run Diagnostic and Email Report from This PC");
    OkButton().Enable(IsMailAvailable(m_mail));
    AddButton("otherPc", "Run Diagnostic and Email Report from an Other PC. ( Save Instruction to a File )",
              [this] { OnRunFromOtherPc(); });
    OnCheck([this] { return CheckRequiredFields(); });
    OnStore([this] { m_user.Save(); });
}

TextField& CMailDiagnosticDlg::FieldOf(std::string CUserInfo::*member) const
{
    return *std::ranges::find(m_fields, member, &std::pair<std::string CUserInfo::*, TextField*>::first)->second;
}

bool CMailDiagnosticDlg::Bypassed() const
{
    return FieldOf(&CUserInfo::faxNumber).Value() == m_mail.bypassCode;
}

bool CMailDiagnosticDlg::CheckRequiredFields()
{
    if (Bypassed())
        return true;
    for (const auto& [member, message] : kRequired)
        if (TextField& field = FieldOf(member); field.Value().empty())
            return field.Refuse(message);
    return true;
}

ProblemReport CMailDiagnosticDlg::MakeReport() const
{
    return ProblemReport(m_sources, m_user, m_description);
}

void CMailDiagnosticDlg::Attach(MailMessage& message, const std::string& label, const std::string& path) const
{
    if (auto bytes = ReadTextFile(ResolvePath(path)))
        message.attachments.push_back({FileName(path), std::move(*bytes)});
    else
        message.body += label + " " + path + " cannot be read\n";
}

void CMailDiagnosticDlg::OnOK()
{
    if (!Apply())
        return;
    const bool withLogs =
        ShowMessage(this, QuestionText(m_mail), {BoxButtons::YesNo, BoxIcon::Question}) == BoxAnswer::Yes;

    ProblemReport report = MakeReport();
    MailMessage message{
        .to = Bypassed() ? m_mail.alternateAddress : m_mail.supportAddress,
        .subject = kReportSubject,
        .body = report.CollectMailBody(),
        .attachments = {},
    };
    bool sent = false;
    {
        const WaitCursor wait;
        if (report.WriteDiagnosticFile())
            Attach(message, "Diagnostic file", report.DiagnosticPath());
        else
            message.body += "Diagnostic file " + report.DiagnosticPath() + " cannot be read\n";
        for (const ReportFile& file : report.SupportFiles(withLogs))
            Attach(message, file.label, file.path);
        if (m_sources.surveyParameterPath.empty())
            message.body += "\nParameters file:         Not found";
        sent = SendMail(m_mail, message);
    }

    if (sent) {
        ShowMessage(this, "Thank You For Sending Diagnostic Information.\nPlease Allow 24 hrs To Process Your Request");
        std::error_code ignored;
        std::filesystem::remove(ResolvePath(report.DiagnosticPath()), ignored);
    } else {
        ShowMessage(this, "Send Mail failed to send message.", BoxIcon::Warning);
        ShowMessage(this, "Could not send diagnostic information by Email.\n\nPlease select a file to save instruction "
                          "how to report the problem to Halvorn");
        if (!SaveInstructionFile(report, false))
            return;
    }
    done(Accepted);
}

void CMailDiagnosticDlg::OnRunFromOtherPc()
{
    if (!Apply())
        return;
    ProblemReport report = MakeReport();
    if (SaveInstructionFile(report, true))
        done(Accepted);
}

bool CMailDiagnosticDlg::SaveInstructionFile(ProblemReport& report, bool writeDiagnosticFile)
{
    const auto chosen = AskForFile(this, {
                                             .mode = FileRequest::Mode::Save,
                                             .title = "Save Instruction",
                                             .folder = GetParamsFolder(),
                                             .filter = "Report Problem Files (*.txt)|*.txt|All Files (*.*)|*.*|",
                                             .defaultExtension = "txt",
                                             .fileName = "Instruction.txt",
                                             .askBeforeOverwriting = true,
                                         });
    if (!chosen)
        return false;
    std::string problems;
    if (writeDiagnosticFile && !report.WriteDiagnosticFile())
        problems += "The diagnostic file " + report.DiagnosticPath() + " could not be written.\n";

    // Without an address the crew is told where to set one.
    const std::string address = m_mail.supportAddress.empty() ? std::string("(no address set: ") + kMailSection +
                                                                    "/SupportAddress in the settings)"
                                                              : m_mail.supportAddress;
    const std::string text = "\n\nPlease send Email to:   " + address + "\n" +
                             "Indicate in Subject:    " + kReportSubject + "\n" + report.ListReportFiles() +
                             "\nInstruction:                " + *chosen + "\n\n";
    File file(ResolvePath(*chosen), File::Mode::Create);
    if (!file || !file.Write(text) || !file.Close()) {
        ShowMessage(this, problems + "The instruction file " + *chosen + " could not be written.", BoxIcon::Warning);
        return false;
    }
    ShowMessage(this, problems + fmt::sprintf("For instruction on how to report a problem read file:\n %s ", *chosen));
    return true;
}
