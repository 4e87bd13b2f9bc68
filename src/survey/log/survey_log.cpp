#include "survey/log/survey_log.h"

#include "core/logging/error_log.h"
#include "core/operator/messages.h"
#include "platform/drives.h"

#include <fmt/printf.h>

namespace {

std::string_view WithoutLineEnd(std::string_view text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

std::string WithLineEnd(std::string_view text)
{
    std::string line(text);
    if (!line.ends_with('\n'))
        line += '\n';
    return line;
}

} // namespace

bool SurveyLog::Open(std::string_view storedPath, Mode mode)
{
    File file(ResolvePath(storedPath), mode == Mode::Append ? File::Mode::Append : File::Mode::Create);
    m_openError = file.Error();
    if (!file)
        return false;
    // The log before is closed as at the end of a session: all that it was told stays on the disk.
    if (IsOpen())
        Sync();
    m_file = std::move(file);
    m_path = storedPath;
    m_writeFailed = m_syncFailed = m_lineCut = false;
    m_size = m_file.Size();
    return true;
}

void SurveyLog::Close()
{
    // A line whose status never came is still the record of a shot.
    for (Line& line : m_lines)
        if (!line.written)
            WriteWaiting(line, kUnknownStatus);
    if (IsOpen())
        Sync();
    m_file.Close();
    m_file = File();
}

void SurveyLog::Sync()
{
    if (!IsOpen())
        return;
    if (m_file.Sync())
        m_syncFailed = false;
    else
        TellFailure(m_syncFailed);
}

void SurveyLog::WriteSurveyLog(int fileNumber, std::string_view text, bool atOnce, bool toErrorLog)
{
    if (!IsOpen())
        return;
    if (text.starts_with("***") || toErrorLog)
        AppendErrorLogLine("%s", std::string(WithoutLineEnd(text)));

    const Shown shown = m_shown();
    if ((!shown.noisyChannels && text.starts_with("---")) || (!shown.errors && text.starts_with("***"))) {
        WriteToFile(text);
        return;
    }
    Line& line = AddLine(text, fileNumber);
    if (fileNumber == kFreeLine) {
        WriteToFile(text);
        line.written = true;
    } else if (atOnce) {
        WriteToFile(WithLineEnd(text));
        line.written = true;
        // A shot that will not be saved is told here once and for all.
        Sync();
    }
    NotifyChange();
}

void SurveyLog::WriteLine(std::string text)
{
    WriteSurveyLog(kFreeLine, WithLineEnd(text), false, true);
}

void SurveyLog::SetFileStatus(int fileNumber, std::optional<std::string_view> status)
{
    if (!IsOpen())
        return;
    if (fileNumber != 0 && status && status->find("NOT SAVED") != status->npos)
        m_unsavedFiles.insert(fileNumber);
    else if (fileNumber != 0 && status && status->find("SAVED") != status->npos)
        m_unsavedFiles.erase(fileNumber);
    if (fileNumber == 0) {
        WriteSurveyLog(kFreeLine, status.value_or(""), false, false);
        return;
    }
    const auto waiting = std::find_if(m_lines.rbegin(), m_lines.rend(), [fileNumber](const Line& line) {
        return line.fileNumber == fileNumber && !line.written;
    });
    if (waiting == m_lines.rend())
        WriteSurveyLog(kFreeLine,
                       status ? fmt::sprintf("File %d   %s", fileNumber, std::string(*status))
                              : fmt::sprintf("File %d  UNKNOWN STATUS\n", fileNumber),
                       false, false);
    else {
        WriteWaiting(*waiting, status ? *status : "\n");
        NotifyChange();
    }
    // What the log tells of a file, SAVED above all, lasts as long as the file does.
    Sync();
}

void SurveyLog::WriteLogFileText(std::string_view text)
{
    if (IsOpen())
        WriteToFile(text, false);
}

void SurveyLog::CountRecord(double noise, double peakNoise)
{
    ++m_summary.records;
    // A record whose noise was not measured has none of it, rather than a noise of 0.
    if (noise == 0 && peakNoise == 0)
        return;
    ++m_summary.measuredRecords;
    m_summary.noiseSum += noise;
    m_summary.peakNoiseSum += peakNoise;
}

void SurveyLog::ResetLineSummary()
{
    m_warnings.clear();
    m_unsavedFiles.clear();
    m_summary = {};
}

int SurveyLog::WarningCount(AlarmCode code) const
{
    const auto found = m_warnings.find(code);
    return found == m_warnings.end() ? 0 : found->second;
}

SurveyLog::Line& SurveyLog::AddLine(std::string_view text, int fileNumber)
{
    if (m_lines.size() == kMaxLines) {
        if (!m_lines.front().written)
            WriteWaiting(m_lines.front(), kUnknownStatus);
        m_lines.pop_front();
        ++m_dropped;
    }
    return m_lines.emplace_back(Line{std::string(text), fileNumber, false});
}

void SurveyLog::WriteWaiting(Line& line, std::string_view ending)
{
    line.text += ending;
    if (!line.text.ends_with('\n'))
        line.text += '\n';
    WriteToFile(line.text);
    line.written = true;
}

void SurveyLog::WriteToFile(std::string_view text, bool isLine)
{
    if (isLine && m_onLine)
        m_onLine(text);
    // A short write left part of a line in the file: what follows begins a line of its own.
    const std::string ended = m_lineCut ? "\n" + std::string(text) : std::string();
    const std::string_view whole = m_lineCut ? std::string_view(ended) : text;
    if (m_file.Write(whole)) {
        m_size += whole.size();
        m_writeFailed = m_lineCut = false;
        return;
    }
    if (const std::uint64_t size = m_file.Size(); size > m_size) {
        m_size = size;
        m_lineCut = true;
    }
    TellFailure(m_writeFailed);
}

void SurveyLog::TellFailure(bool& runTold)
{
    // Told once for each run of failures, so that a full disk does not bury the operator in boxes; a disk that was
    // freed and fills again is told again.
    if (runTold)
        return;
    runTold = true;
    // The line comes back here, and reaches the error log and the window even when it cannot reach the file.
    const std::string told = fmt::sprintf("Cannot write to the survey log %s\n%s", m_path, m_file.Error().message());
    FormatLogMessage("*** %s\n", told);
    PostMessageBox(told, BoxStyle{BoxButtons::Ok, BoxIcon::Error});
}

void SurveyLog::NotifyChange() const
{
    if (m_onChange)
        m_onChange();
}
