#include "diagnostics/problem_report/problem_report.h"

#include "core/files/archive_files.h"
#include "core/files/folders.h"
#include "core/logging/error_log.h"
#include "core/system/os_version.h"
#include "core/system/program_version.h"
#include "diagnostics/system_report/system_report.h"
#include "model/config/init_info.h"
#include "model/params/params.h"
#include "network/slave_driver.h"
#include "platform/drives.h"
#include "platform/file.h"
#include "platform/text.h"

#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace {

constexpr const char* kDiagnosticPrefix = "QV__Diagnostic__";
constexpr const char* kDefaultParameters = "default_QV.prm";
constexpr std::size_t kNewestLogs = 10;
constexpr std::size_t kOldestLogs = 2;

std::string ComputerName()
{
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 ? FromUtf8(name) : std::string();
}

std::string UserName()
{
    const passwd* entry = getpwuid(geteuid());
    return entry && entry->pw_name ? FromUtf8(entry->pw_name) : std::string();
}

bool IsOnDisk(const std::string& stored)
{
    std::error_code error;
    return !stored.empty() && std::filesystem::is_regular_file(ResolvePath(stored), error);
}

std::string DiagnosticFolder()
{
    return MakeParamsFilePath(kDiagnosticFolder);
}

} // namespace

void PrintUserInformation(const CUserInfo& user, std::string_view description, const LineWriter& write,
                          std::string_view end)
{
    write("%s", end);
    write("USER INFORMATION:%s", end);
    write("-----------------%s", end);
    write("First Name:                 %s%s", user.firstName, end);
    write("Last Name:                  %s%s", user.lastName, end);
    write("Company Name:               %s%s", user.companyName, end);
    write("Mailing Address:            %s%s", user.address, end);
    write("City:                       %s%s", user.city, end);
    write("Zip Code:                   %s%s", user.zipCode, end);
    write("State:                      %s%s", user.state, end);
    write("Country:                    %s%s", user.country, end);
    write("Phone Number:               %s%s", user.phoneNumber, end);
    write("Fax Number:                 %s%s", user.faxNumber, end);
    write("Email:                      %s%s", user.email, end);
    write("Brenlo or PQ Serial Number:  %s%s", user.serialNumber, end);
    write("Sales Order (QV):          %s%s", user.salesOrderNumber, end);
    if (const std::string name = ComputerName(); !name.empty())
        write("Computer Name:              %s%s", name, end);
    if (const std::string name = UserName(); !name.empty())
        write("Computer User Name:         %s%s", name, end);
    write("%s", end);
    write("Product Name:               Quarvel Controller%s", end);
    write("Software Version:          %s%s", fmt::sprintf(" %s RTM Release", kVersionText), end);
    std::string os;
    GetOsVersionText(os);
    write("Operating System:           %s%s", os, end);
    write("%s", end);
    write("PROBLEM DESCRIPTION:%s", end);
    write("--------------------%s", end);
    write("%s%s", description, end);
    write("%s", end);
    write("%s", end);
}

ProblemReport::ProblemReport(ProblemSources sources, CUserInfo user, std::string description)
    : m_sources(std::move(sources)), m_user(std::move(user)), m_description(std::move(description))
{}

void ProblemReport::WriteSections(const LineWriter& write) const
{
    constexpr std::string_view end = "\n";
    PrintUserInformation(m_user, m_description, write, end);
    PrintSystemReport(write, end);
    if (m_sources.driver)
        m_sources.driver->TaskTables().Print(write, end);
    PrintFilesVersion(write, end);
    if (m_sources.params && m_sources.config)
        m_sources.params->DumpSurveyParameters(*m_sources.config, write, end);
    if (m_sources.config)
        m_sources.config->DumpRegistryConfiguration(write, end);
    if (m_sources.driver && m_sources.boardsFound) {
        if (!m_sources.driver->Status().GetQuarvelExtendedInfo())
            write("Could Not Get Quarvels Status Information. Previous Result Will Be Displayed\n");
        m_sources.driver->PrintAllBoardsStatus(write, end);
    }
    if (m_sources.params)
        m_sources.params->DumpParameterValues(write, end);
}

bool ProblemReport::WriteDiagnosticFile()
{
    m_diagnosticPath = MakeArchiveFileName(kDiagnosticFolder, kDiagnosticPrefix, "txt", 10, 10, 10);
    File file(ResolvePath(m_diagnosticPath), File::Mode::Create);
    if (!file)
        return false;
    bool written = file.Write(fmt::sprintf("QV Diagnostic File: %s\n\n", m_diagnosticPath));
    WriteSections(LineWriter([&](std::string_view text) { written = file.Write(text) && written; }));
    return file.Close() && written;
}

std::string ProblemReport::CollectMailBody() const
{
    std::string body;
    const LineWriter write = LineWriter::Into(body);
    PrintUserInformation(m_user, m_description, write, "\n");
    if (m_sources.params && m_sources.config)
        m_sources.params->DumpSurveyParameters(*m_sources.config, write, "\n");
    if (m_sources.config)
        m_sources.config->DumpRegistryConfiguration(write, "\n");
    return body;
}

namespace {

void AddIfOnDisk(std::vector<ReportFile>& files, std::string label, std::string path)
{
    if (IsOnDisk(path))
        files.push_back({std::move(label), std::move(path)});
}

std::vector<ReportFile> ErrorLogFiles()
{
    std::vector<ReportFile> files;
    const std::vector<std::string> newest = GetLastErrorLogFiles(kNewestLogs);
    for (const std::string& name : newest)
        AddIfOnDisk(files, "Last Error log files", MakeFolderFilePath(DiagnosticFolder(), name));
    for (const std::string& name : GetFirstErrorLogFiles(kOldestLogs))
        if (std::find(newest.begin(), newest.end(), name) == newest.end())
            AddIfOnDisk(files, "First Error log files", MakeFolderFilePath(DiagnosticFolder(), name));
    return files;
}

} // namespace

std::vector<ReportFile> ProblemReport::ParameterFiles() const
{
    std::vector<ReportFile> files{{"Default Parameters file", MakeParamsFilePath(kDefaultParameters)}};
    if (!m_sources.surveyParameterPath.empty())
        files.push_back({"Parameters file", m_sources.surveyParameterPath});
    return files;
}

std::vector<ReportFile> ProblemReport::SupportFiles(bool withLogs) const
{
    std::vector<ReportFile> files = withLogs ? ErrorLogFiles() : std::vector<ReportFile>();
    const std::vector<ReportFile> parameters = ParameterFiles();
    files.insert(files.end(), parameters.begin(), parameters.end());
    return files;
}

std::string ProblemReport::ListReportFiles() const
{
    std::vector<ReportFile> files = ErrorLogFiles();
    AddIfOnDisk(files, "Log file", m_sources.surveyLogPath);
    for (const ReportFile& file : ParameterFiles())
        AddIfOnDisk(files, file.label, file.path);

    std::string text = "\nAttach to your Email the following files: \n";
    text += IsOnDisk(m_diagnosticPath) ? "\nDiagnostic file:            " + m_diagnosticPath
                                       : "\nDiagnostic file:            could not be written";
    for (const ReportFile& file : files)
        text += fmt::sprintf("\n%-28s%s", file.label + ":", file.path);
    if (!IsOnDisk(m_sources.surveyParameterPath))
        text += "\nParameters file:         Not found";
    return text;
}
