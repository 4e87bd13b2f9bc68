#include "core/files/folders.h"
#include "core/settings/registry.h"
#include "diagnostics/problem_report/mail.h"
#include "diagnostics/problem_report/mail_diagnostic_dlg.h"
#include "platform/drives.h"
#include "support/dialogs/dialog_driver.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

namespace {

constexpr const char* kSupport = "support@example.com";
constexpr const char* kAlternate = "alternate@example.com";

void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

std::string Sha256(const fs::path& path)
{
    const std::string bytes = ReadAll(path);
    return QCryptographicHash::hash(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// A mailer that keeps what it is given, and answers with `exitCode`.
fs::path RecordingMailer(int exitCode)
{
    const fs::path script = TestHome() / "mailer";
    WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + (TestHome() / "mailer.args").string() + "\"\ncat > \"" +
                          (TestHome() / "mailer.message").string() + "\"\nexit " + std::to_string(exitCode) + "\n");
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

void SetUpMail(int exitCode, const std::string& support = kSupport)
{
    WriteRegSectionString(kMailSection, "Program", RecordingMailer(exitCode).string() + " -t -i");
    WriteRegSectionString(kMailSection, "SupportAddress", support);
    WriteRegSectionString(kMailSection, "AlternateAddress", kAlternate);
}

struct ReadMail {
    QJsonObject json;
    std::string Text(const char* key) const { return json[key].toString().toStdString(); }
    std::map<std::string, std::string> Attachments() const
    {
        std::map<std::string, std::string> files;
        const QJsonObject attachments = json["attachments"].toObject();
        for (auto at = attachments.begin(); at != attachments.end(); ++at)
            files[at.key().toStdString()] = at.value().toString().toStdString();
        return files;
    }
};

ReadMail ReadSentMail()
{
    const ProgramRun run =
        RunPython("tests/diagnostics/problem_report/read_mail.py", {(TestHome() / "mailer.message").string()});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    return {QJsonDocument::fromJson(QByteArray::fromStdString(run.output)).object()};
}

fs::path DiagnosticFolder()
{
    return ResolvePath(MakeParamsFilePath(kDiagnosticFolder));
}

// Error logs of `count` runs, named as the controller names them, and the parameter files of a survey.
struct ReportFiles {
    explicit ReportFiles(int logs)
    {
        for (int run = 1; run <= logs; ++run)
            WriteFile(DiagnosticFolder() / fmt::format("QV__Error__2026-12-{:02d}__10-00-00.log", run),
                      "run " + std::to_string(run) + "\n");
        WriteFile(ResolvePath(MakeParamsFilePath("default_QV.prm")), std::string(5000, '\x01'));
        WriteFile(ResolvePath(surveyParameters), "survey parameters\n");
    }

    ProblemSources Sources() const
    {
        return {.surveyLogPath = "C:\\Surveys\\Line1.log", .surveyParameterPath = surveyParameters};
    }

    std::string surveyParameters = "C:\\Surveys\\Line1.prm";
};

void FillIn(DialogDriver& ui, const std::string& description)
{
    ui.Type("firstName", "Ann");
    ui.Type("lastName", "Observer");
    ui.Type("companyName", "Field Crew");
    ui.Type("email", "ann@example.com");
    ui.Type("serialNumber", "SN-1234");
    ui.Type("description", description);
}

std::vector<fs::path> DiagnosticFiles()
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(DiagnosticFolder()))
        if (entry.path().filename().string().starts_with("QV__Diagnostic__"))
            files.push_back(entry.path());
    return files;
}

} // namespace

TEST(ProblemReport, TheMailTakesTheWholeDescriptionAndEveryFileThatSupportNeeds)
{
    SetUpMail(0);
    const ReportFiles files(13);
    CMailDiagnosticDlg dialog(files.Sources());
    DialogDriver ui(dialog);
    ui.Screenshot("mail_diagnostic");
    std::string description;
    for (int part = 0; description.size() < 3000; ++part)
        description += fmt::format("step {} of the problem; ", part);
    FillIn(ui, description);
    ui.Answer(BoxAnswer::Yes); // send the error logs too
    ASSERT_TRUE(ui.Ok());
    EXPECT_THAT(ui.TakeMessages().back(), HasSubstr("Thank You For Sending Diagnostic Information."));

    const ReadMail mail = ReadSentMail();
    EXPECT_EQ(mail.Text("to"), kSupport);
    EXPECT_EQ(mail.Text("subject"), "Quarvel Controller TroubleShooting Report");
    EXPECT_THAT(mail.Text("body"), HasSubstr("PROBLEM DESCRIPTION:\n--------------------\n" + description + "\n"));
    EXPECT_THAT(mail.Text("body"), HasSubstr("First Name:                 Ann\n"));

    // The newest ten logs and the two oldest, which are not among them; the default and the survey's parameters.
    std::map<std::string, std::string> expected;
    for (int run = 1; run <= 13; ++run)
        if (run <= 2 || run >= 4) {
            const std::string name = fmt::format("QV__Error__2026-12-{:02d}__10-00-00.log", run);
            expected[name] = Sha256(DiagnosticFolder() / name);
        }
    expected["default_QV.prm"] = Sha256(ResolvePath(MakeParamsFilePath("default_QV.prm")));
    expected["Line1.prm"] = Sha256(ResolvePath(files.surveyParameters));
    std::map<std::string, std::string> attached = mail.Attachments();
    const auto diagnostic =
        std::ranges::find_if(attached, [](const auto& file) { return file.first.starts_with("QV__Diagnostic__"); });
    ASSERT_NE(diagnostic, attached.end());
    attached.erase(diagnostic);
    EXPECT_EQ(attached, expected);
    // Sent, the diagnostic file has done its work.
    EXPECT_TRUE(DiagnosticFiles().empty());

    // The user's details wait for the next report.
    CUserInfo user;
    user.Load();
    EXPECT_EQ(user.companyName, "Field Crew");
}

TEST(ProblemReport, WithoutTheLogsTheDiagnosticFileHoldsTheUserSectionAndIsAttachedWhole)
{
    SetUpMail(0);
    const ReportFiles files(3);
    CMailDiagnosticDlg dialog(files.Sources());
    DialogDriver ui(dialog);
    FillIn(ui, "The shot window stays blank.");
    ui.Answer(BoxAnswer::No);
    ASSERT_TRUE(ui.Ok());
    const auto attached = ReadSentMail().Attachments();
    EXPECT_EQ(attached.size(), 3u); // the diagnostic file and the two parameter files
    for (const auto& [name, hash] : attached)
        EXPECT_THAT(name, Not(HasSubstr("QV__Error__")));
}

// Support must learn from the mail itself which parameter file it lacks.
TEST(ProblemReport, AParameterFileThatIsMissingIsNamedInTheBody)
{
    SetUpMail(0);
    const ReportFiles files(0);
    fs::remove(ResolvePath(MakeParamsFilePath("default_QV.prm")));
    fs::remove(ResolvePath(files.surveyParameters));
    CMailDiagnosticDlg dialog(files.Sources());
    DialogDriver ui(dialog);
    FillIn(ui, "The survey's parameters were lost.");
    ui.Answer(BoxAnswer::No);
    ASSERT_TRUE(ui.Ok());
    const ReadMail mail = ReadSentMail();
    EXPECT_EQ(mail.Attachments().size(), 1u); // the diagnostic file alone
    EXPECT_THAT(mail.Text("body"),
                HasSubstr("Default Parameters file " + MakeParamsFilePath("default_QV.prm") + " cannot be read\n"));
    EXPECT_THAT(mail.Text("body"), HasSubstr("Parameters file C:\\Surveys\\Line1.prm cannot be read\n"));
}

TEST(ProblemReport, TheBypassCodeSkipsTheRequiredFieldsAndMailsTheAlternateAddress)
{
    SetUpMail(0);
    const ReportFiles files(1);
    {
        CMailDiagnosticDlg dialog(files.Sources());
        DialogDriver ui(dialog);
        ui.Type("faxNumber", " 846");
        EXPECT_EQ(ui.Refusal(), "Please enter your first name");
        EXPECT_EQ(ui.Focused(), "firstName");
        ui.Type("firstName", "Ann");
        ui.Type("lastName", "Observer");
        EXPECT_EQ(ui.Refusal(), "Please enter your company name");
        ui.Type("serialNumber", std::string(25, '7'));
        EXPECT_EQ(ui.Text("serialNumber").size(), 20u);
        ui.Type("faxNumber", "846");
        ui.Answer(BoxAnswer::No);
        ASSERT_TRUE(ui.Ok());
    }
    EXPECT_EQ(ReadSentMail().Text("to"), kAlternate);
}

TEST(ProblemReport, AFailedSendLeavesAnInstructionFileThatListsOnlyTheFilesOnDisk)
{
    SetUpMail(1);
    const ReportFiles files(2);
    const fs::path instruction = TestHome() / "report folder" / "For Support.txt";
    fs::create_directories(instruction.parent_path());
    CMailDiagnosticDlg dialog(files.Sources());
    DialogDriver ui(dialog);
    FillIn(ui, "No shot after a line cut.");
    ui.Answer(BoxAnswer::No);
    ui.OnDialog([&](DialogDriver& save) {
        save.Type("fileNameEdit", instruction.string());
        static_cast<QDialog&>(save.Window()).accept();
    });
    ASSERT_TRUE(ui.Ok());
    const std::vector<std::string> messages = ui.TakeMessages();
    EXPECT_THAT(messages, testing::Contains(HasSubstr("Could not send diagnostic information by Email.")));
    EXPECT_THAT(messages.back(), HasSubstr("For instruction on how to report a problem read file:"));

    // Not sent, so the diagnostic file stays for the operator to send.
    const std::vector<fs::path> diagnostic = DiagnosticFiles();
    ASSERT_EQ(diagnostic.size(), 1u);
    const std::string text = ReadAll(instruction);
    EXPECT_THAT(text, HasSubstr("Please send Email to:   support@example.com\n"));
    EXPECT_THAT(text, HasSubstr("Diagnostic file:            "));
    EXPECT_THAT(text, HasSubstr(diagnostic.front().filename().string()));
    EXPECT_THAT(text, HasSubstr("Last Error log files:       "));
    EXPECT_THAT(text, HasSubstr("Parameters file:            C:\\Surveys\\Line1.prm"));
    // The survey log was never written here, so it is not listed.
    EXPECT_THAT(text, Not(HasSubstr("Line1.log")));
}

TEST(ProblemReport, WithoutASupportAddressOnlyTheInstructionFileIsOffered)
{
    SetUpMail(0, "");
    CMailDiagnosticDlg dialog(ReportFiles(0).Sources());
    DialogDriver ui(dialog);
    EXPECT_FALSE(ui.IsEnabled("ok"));
    EXPECT_TRUE(ui.IsEnabled("otherPc"));

    // The instruction names the setting that wants the address.
    FillIn(ui, "No shot after a line cut.");
    const fs::path instruction = TestHome() / "Instruction.txt";
    ui.OnDialog([&](DialogDriver& save) {
        save.Type("fileNameEdit", instruction.string());
        static_cast<QDialog&>(save.Window()).accept();
    });
    ui.Click("otherPc");
    EXPECT_THAT(ReadAll(instruction),
                HasSubstr("Please send Email to:   (no address set: Mail/SupportAddress in the settings)\n"));
}

TEST(Mail, AttachmentsOfAnyBytesAndNameArriveUnchanged)
{
    SetUpMail(0);
    std::string bytes;
    for (int value = 0; value < 1000; ++value)
        bytes += static_cast<char>(value * 7);
    const MailMessage message{.to = kSupport,
                              .subject = "Report",
                              .body = "caf\xe9 line\n",
                              .attachments = {{"a b;\xe9.bin", bytes}, {"empty.txt", ""}}};
    ASSERT_TRUE(SendMail(MailSettings::Load(), message));
    EXPECT_EQ(ReadAll(TestHome() / "mailer.args"), "-t\n-i\n");
    const ReadMail mail = ReadSentMail();
    EXPECT_EQ(mail.Text("body"), "caf\xc3\xa9 line\n");
    WriteFile(TestHome() / "bytes", bytes);
    WriteFile(TestHome() / "empty", "");
    EXPECT_EQ(mail.Attachments(),
              (std::map<std::string, std::string>{{"a b;\xc3\xa9.bin", Sha256(TestHome() / "bytes")},
                                                  {"empty.txt", Sha256(TestHome() / "empty")}}));
}

TEST(Mail, AMailerThatNeverEndsIsEndedAtTheLimit)
{
    const fs::path script = TestHome() / "stuck";
    WriteFile(script, "#!/bin/sh\nexec sleep 30\n");
    fs::permissions(script, fs::perms::owner_all);
    MailSettings settings{.program = script.string(), .supportAddress = kSupport};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(SendMail(settings, {.to = kSupport}, std::chrono::milliseconds(500)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}
