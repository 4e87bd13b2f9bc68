// The run of an analysis, and the report lines that all its commands share.

#include "core/files/file_helpers.h"
#include "core/operator/messages.h"
#include "diagnostics/instrument/analysis/test_analysis.h"
#include "diagnostics/instrument/reports/report_files.h"
#include "model/config/init_info.h"
#include "platform/drives.h"
#include "platform/text.h"
#include "storage/media/media_manager.h"

#include <chrono>
#include <ctime>

namespace {

constexpr std::string_view kAbortedByUser = "!!! AUTO TEST ABORTED BY USER !!!\n";

std::vector<std::string> ScriptLines(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
        lines.emplace_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

std::int64_t SecondsNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

CTestAnalysis::CTestAnalysis(TestAnalysisServices services, TestAnalysisDriver& driver)
    : m_services(std::move(services)), m_driver(driver), m_params(*m_services.params), m_cable(m_params.m_CableParams)
{
    m_cable.RebuildIndex();
    m_bReadFromTape = m_services.tapes && m_services.media && m_services.media->IsSavingToTape();
    m_bReadFromDisk = !m_services.media || m_services.media->IsSavingToDisk();
    m_fLineFrequency = m_driver.LineFrequency();
    m_systems = m_driver.TestSystems();
    ResetActiveChannels();
}

CTestAnalysis::~CTestAnalysis() = default;

std::filesystem::path CTestAnalysis::TestResultsFolder() const
{
    return ResolvePath(m_services.paramsFolder + "\\TestResults");
}

bool CTestAnalysis::OpenReports()
{
    const bool lineTest = m_driver.IsLineTestMode();
    std::filesystem::create_directories(TestResultsFolder());
    m_temporaryReport = TestResultsFolder() / (lineTest ? "LONGLN.TMP" : "LONG.TMP");
    // Each report takes its name afresh, and never writes through a link under it into a record or another file.
    m_longReport = CreateAfresh(m_temporaryReport);
    m_shortReport = CreateAfresh(TestResultsFolder() / (lineTest ? "SHORTLN.RPT" : "SHORT.RPT"));
    if (m_longReport && m_shortReport)
        return true;
    SendMessageBox("TEST ABORTED: UNABLE TO OPEN SELF TEST REPORT FILES");
    LogLine("*** AUTO TEST ABORTED: UNABLE TO OPEN SELF TEST REPORT FILES\n");
    CloseReports();
    return false;
}

void CTestAnalysis::CloseReports()
{
    m_longReport.Close();
    m_shortReport.Close();
    m_longReport = File();
    m_shortReport = File();
}

void CTestAnalysis::DiscardLongReport()
{
    // A run that ends without its verdict keeps the short report and the survey log of what it did; the long report
    // of a run that never ended is no one's, and leaves no half of itself in TestResults.
    CloseReports();
    std::error_code ignored;
    std::filesystem::remove(m_temporaryReport, ignored);
}

void CTestAnalysis::WriteLong(std::string_view text)
{
    if (m_longReport && !m_longReport.Write(text))
        m_bLongReportFailed = true;
}

void CTestAnalysis::WriteShort(std::string_view text)
{
    if (m_shortReport)
        m_shortReport.Write(text);
}

void CTestAnalysis::WriteReportLine(std::string_view text, bool everywhere)
{
    WriteLong(text);
    if (!everywhere)
        return;
    LogLine(text);
    WriteShort(text);
}

void CTestAnalysis::WritePassFail(std::string_view text, bool passed, int judged)
{
    // A limit that judged no channel has shown none to be right.
    if (judged > 0) {
        m_bLineJudged = true;
        m_bTestConcluded = true;
    } else {
        passed = false;
        m_bLineFailed = true;
    }
    WriteReportLine(PadPassFailLine(text, passed ? "PASSED\n" : "***FAILED\n"));
}

void CTestAnalysis::EndTest()
{
    if (m_bInTest && !m_bTestConcluded)
        WriteReportLine("*** NO CHANNEL JUDGED IN THIS TEST\n");
    m_bInTest = false;
}

void CTestAnalysis::ReportFailed(const ReportColumn& column, int precision, bool boards)
{
    m_nMaxFailedChannels = std::max(m_nMaxFailedChannels, column.failCount);
    for (const std::string& line : FailedChannelLines(column, precision, boards)) {
        LogLine(line);
        WriteShort(line);
    }
}

void CTestAnalysis::LogLine(std::string_view text)
{
    PostLogLine(text);
}

void CTestAnalysis::Echo(std::string_view line)
{
    WriteLong("# ");
    WriteLong(line);
}

void CTestAnalysis::Status(std::string_view text)
{
    m_driver.SetStatusText(text);
}

bool CTestAnalysis::RunAnalysis()
{
    if (m_services.beep)
        m_services.beep(2);
    m_phaseRecord = m_services.pool.AllocateDataElement(InUse::kTestDriver);
    if (!m_phaseRecord) {
        LogLine("*** CANNOT FIND EMPTY DATA ELEMENT FOR WINDOW FFT DATA\n");
        return false;
    }
    if (m_bReadFromTape && !m_driver.IsReanalysis() && !CloseTape())
        return false;

    const std::int64_t start = SecondsNow();
    if (!OpenReports())
        return false;
    m_bLineFailed = false;
    m_nFailedTests = m_nSkippedTests = m_nAnalysedLines = 0;
    const std::string scriptPath = m_driver.AnalysisScriptPath();
    const auto script = scriptPath.empty() ? std::nullopt : ReadTextFile(ResolvePath(scriptPath));
    if (!script) {
        LogLine(kAbortedByUser);
        DiscardLongReport();
        return false;
    }

    const std::vector<std::string> lines = ScriptLines(*script);
    for (std::size_t next = 0; next < lines.size();) {
        m_bLineFailed = false;
        const std::string line = m_cable.SubstituteNames(lines[next++]);
        // A line that a cancel cut short is no skipped test: the run ends below.
        if (!DispatchLine(line) && !m_driver.IsAborted()) {
            m_bTestConcluded = true;
            WriteLong("#skip\n");
            WriteReportLine(PadPassFailLine(line, "...SKIPPED\n"));
            ++m_nSkippedTests;
            // The rest of the test up to its closing REM, and never into the next test.
            while (next < lines.size() && !lines[next].starts_with("TEST"))
                if (lines[next++].starts_with("REM"))
                    break;
        }
        if (m_driver.PollAbort() || m_driver.IsAborted())
            break;
        if (m_bLongReportFailed) {
            LogLine("*** AUTO TEST ABORTED - CANNOT REOPEN LONG REPORT FOR THE REST OF TEST ANALYSIS\n");
            CloseReports();
            return false;
        }
        if (m_bLineFailed) {
            m_bTestConcluded = true;
            ++m_nFailedTests;
        }
    }

    if (m_driver.IsAborted()) {
        LogLine(kAbortedByUser);
        DiscardLongReport();
        return true;
    }

    EndTest();
    std::string boxText;
    const std::string result = OverallResult(boxText);
    WriteReportLine("\n");
    WriteReportLine(PadPassFailLine("TEST RESULT\n", result));
    const auto analysisSeconds = static_cast<int>(SecondsNow() - start);
    WriteLong(fmt::sprintf("\nTOTAL TIME: %d SECONDS (%d+%d)\n", m_driver.AcquisitionSeconds() + analysisSeconds,
                           m_driver.AcquisitionSeconds(), analysisSeconds));
    CloseReports();
    FinishRun();

    if (m_services.beep)
        m_services.beep(3);
    Status("Restoring controller state...");
    m_driver.HideCancel();
    SendMessageBox(boxText);
    return true;
}

std::string CTestAnalysis::OverallResult(std::string& boxText) const
{
    if (m_driver.IsLineTestMode()) {
        int active = 0;
        if (m_record)
            for (int trace = 0; trace < m_nTraces; ++trace)
                active += TakesPart(trace, false);
        const double threshold = m_params.m_CableParams.m_AcceptancePercent;
        std::string text;
        if (threshold <= 0)
            text = "ALL TESTS COMPLETED.\n";
        else if (m_nAnalysedLines == 0 && m_nFailedTests == 0)
            // No channel failed because none was judged.
            text = "NO TEST ANALYSED\n";
        else if (active > 0 && m_nMaxFailedChannels * 100.0 / active < threshold)
            text = fmt::sprintf("OVERALL PASS (LESS THAN %.1lf%% CHANNELS FAILED)\n", threshold);
        else
            text = fmt::sprintf("OVERALL FAILURE (MORE THAN %.1lf%% CHANNELS FAILED)\n", threshold);
        boxText = "TEST RESULT: " + std::string(TrimRight(text, "\n"));
        return text;
    }

    const int failed = m_nFailedTests, skipped = m_nSkippedTests;
    const std::string folder = m_services.paramsFolder + "\\TestResults";
    if (failed == 0 && skipped == 0 && m_nAnalysedLines == 0) {
        // Nothing was judged, so nothing passed.
        boxText = "TEST RESULT: NO TEST ANALYSED";
        return "NO TEST ANALYSED\n";
    }
    if (failed == 0 && skipped == 0) {
        boxText = "TEST RESULT: ALL TESTS PASSED";
        return "ALL TESTS PASSED\n";
    }
    if (skipped == 0) {
        boxText = fmt::sprintf("TEST RESULT: %d TEST(S) FAILED.\nSEE .RPT FILES IN %s.", failed, folder);
        return fmt::sprintf("%d TEST(S) FAILED\n", failed);
    }
    if (failed == 0) {
        boxText = fmt::sprintf("TEST RESULT: %d TEST(S) SKIPPED", skipped);
        return fmt::sprintf("%d TEST(S) SKIPPED\n", skipped);
    }
    boxText = fmt::sprintf("TEST RESULT: %d TEST(S) FAILED AND %d TEST(S) SKIPPED.\nSEE .RPT FILES IN %s.", failed,
                           skipped, folder);
    return fmt::sprintf("%d TEST(S) FAILED AND %d TEST(S) SKIPPED\n", failed, skipped);
}

void CTestAnalysis::FinishRun()
{
    const bool lineTest = m_driver.IsLineTestMode();
    std::string logName = m_params.m_LogFileTitle;
    if (logName.empty())
        logName = GetPathFileName(m_params.m_LogFileName);
    const std::string csvName = CsvReportName(logName, m_dateSuffix, m_timeSuffix);
    const ReportFileNames names{
        .temporary = m_temporaryReport,
        .longReport = TestResultsFolder() / (lineTest ? "LONGLN.RPT" : "LONG.RPT"),
        .csv = TestResultsFolder() / csvName,
        .csvStoredPath = m_services.paramsFolder + "\\TestResults\\" + csvName,
        .index = TestResultsFolder() / kReportIndexName,
    };
    std::fprintf(stderr, "TMP file: %s\n", m_temporaryReport.c_str());
    WriteReportFiles(names, ReadSubHeadings(ResolvePath(m_services.paramsFolder + "\\Template\\QV_Survey.tmp")),
                     {.box = [](std::string_view text) { SendMessageBox(text); },
                      .logLine = [](std::string_view text) { PostLogLine(text); }});
}
