#pragma once

#include "core/operator/alarm_code.h"
#include "platform/file.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

// Whether error ("***") and noisy-channel ("---") lines are shown too, or only go to the file.
struct LogLinesShown {
    bool errors = true;
    bool noisyChannels = true;
};

// The observer's record of a survey: a text file, and its latest lines for the log window. A shot's line waits for the
// status of its file before it is written. GUI thread only; other threads post through core/messages.h.
//
// Every line goes to the file whole and at once (the file is not buffered), so a kill loses nothing that was
// written. A power cut also loses what the disk has not yet confirmed: each shot's line is flushed to the disk as it is
// written, and with it every line before. The window shows the start of a long line only.
class SurveyLog {
public:
    enum class Mode { Overwrite, Append };

    static constexpr std::size_t kMaxLines = 8192;
    static constexpr int kFreeLine = -1;
    static constexpr std::string_view kUnknownStatus = "Status UNKNOWN \n";

    using Shown = LogLinesShown;

    SurveyLog() : SurveyLog([] { return Shown{}; }) {}
    explicit SurveyLog(std::function<Shown()> shown) : m_shown(std::move(shown)) {}
    SurveyLog(const SurveyLog&) = delete;
    SurveyLog& operator=(const SurveyLog&) = delete;
    ~SurveyLog() { Close(); }

    // False, with the file before still in use, when this one cannot be opened (OpenError() tells why). Lines that
    // wait go on waiting.
    bool Open(std::string_view storedPath, Mode mode);
    std::error_code OpenError() const { return m_openError; }
    // Writes the lines that still wait, with an unknown status, and flushes the file to the disk.
    void Close();
    // Returns once every line written so far is on the disk; the operator hears when it cannot be.
    void Sync();
    bool IsOpen() const { return static_cast<bool>(m_file); }
    const std::string& StoredPath() const { return m_path; }

    // A line with a file number waits for SetFileStatus, unless it is to be written at once.
    void WriteSurveyLog(int fileNumber, std::string_view text, bool atOnce, bool toErrorLog);
    // A free line that also goes to the error log. A missing line feed is added.
    void WriteLine(std::string text);
    // Completes that file's waiting line; without a status it ends as it is. With file number 0 the status is a free
    // line. A status for a file whose line no longer waits becomes a free line of its own.
    void SetFileStatus(int fileNumber, std::optional<std::string_view> status);
    // To the file alone, unchanged.
    void WriteLogFileText(std::string_view text);

    // The records and alarms of the current survey line, and the noise of its records in microbar.
    struct LineSummary {
        int records = 0;
        int measuredRecords = 0; // those whose noise was measured
        double noiseSum = 0;
        double peakNoiseSum = 0;
    };
    void CountWarning(AlarmCode code) { ++m_warnings[code]; }
    int WarningCount(AlarmCode code) const;
    // The files of the line whose last status in the log is NOT SAVED.
    int UnsavedFiles() const { return static_cast<int>(m_unsavedFiles.size()); }
    void CountRecord(double noise, double peakNoise);
    const LineSummary& Summary() const { return m_summary; }
    void ResetLineSummary();

    // The lines kept, oldest first, and how many older ones have been dropped.
    std::size_t LineCount() const { return m_lines.size(); }
    const std::string& LineText(std::size_t index) const { return m_lines[index].text; }
    std::size_t DroppedLines() const { return m_dropped; }
    void SetChangeListener(std::function<void()> listener) { m_onChange = std::move(listener); }
    // Each line as it goes to the file, for a printer that prints the log as it grows.
    void SetLineListener(std::function<void(std::string_view)> listener) { m_onLine = std::move(listener); }

private:
    struct Line {
        std::string text;
        int fileNumber;
        bool written;
    };

    Line& AddLine(std::string_view text, int fileNumber);
    void WriteWaiting(Line& line, std::string_view ending);
    void WriteToFile(std::string_view text, bool isLine = true);
    void TellFailure(bool& runTold);
    void NotifyChange() const;

    std::function<Shown()> m_shown;
    std::function<void()> m_onChange;
    std::function<void(std::string_view)> m_onLine;
    File m_file;
    std::string m_path;
    std::error_code m_openError;
    // Each failure is told once for a run of them: a write's until a write succeeds, a flush's until one does.
    bool m_writeFailed = false;
    bool m_syncFailed = false;
    // The file's size as far as whole writes made it, and whether a short write left a line unended beyond it.
    std::uint64_t m_size = 0;
    bool m_lineCut = false;
    std::deque<Line> m_lines;
    std::size_t m_dropped = 0;
    std::map<AlarmCode, int> m_warnings;
    std::set<int> m_unsavedFiles;
    LineSummary m_summary;
};
