#pragma once

#include "core/alarm_code.h"
#include "core/line_writer.h"
#include "platform/file.h"

#include <deque>
#include <map>

// The observer's record of a survey: a text file, and its latest lines for the log window. A shot's line waits for the
// status of its file before it is written. GUI thread only; other threads post through core/messages.h.
class SurveyLog {
public:
    enum class Mode { Overwrite, Append };

    static constexpr std::size_t kMaxLines = 8192;
    static constexpr int kFreeLine = -1;

    // Whether error ("***") and noisy-channel ("---") lines are shown too, or only go to the file.
    struct Shown {
        bool errors = true;
        bool noisyChannels = true;
    };

    explicit SurveyLog(std::function<Shown()> shown = [] { return Shown{}; }) : m_shown(std::move(shown)) {}
    ~SurveyLog() { Close(); }

    // False, with the file before still in use, when this one cannot be opened. Lines that wait go on waiting.
    bool Open(std::string_view storedPath, Mode mode);
    // Writes the lines that still wait, with an unknown status.
    void Close();
    bool IsOpen() const { return static_cast<bool>(m_file); }

    // A line with a file number waits for SetFileStatus, unless it is to be written at once.
    void WriteSurveyLog(int fileNumber, std::string_view text, bool atOnce, bool toErrorLog);
    // A free line that also goes to the error log. A missing line feed is added.
    void WriteLine(std::string text);
    // Completes that file's line. With file number 0 the text is a free line.
    void SetFileStatus(int fileNumber, std::string_view status);
    // To the file alone, unchanged.
    void WriteLogFileText(std::string_view text);

    // The alarms of the current survey line.
    void CountWarning(AlarmCode code) { ++m_warnings[code]; }
    int WarningCount(AlarmCode code) const;
    void ResetWarnings() { m_warnings.clear(); }

    // The lines kept, oldest first, and how many older ones have been dropped.
    std::size_t LineCount() const { return m_lines.size(); }
    const std::string& LineText(std::size_t index) const { return m_lines[index].text; }
    std::size_t DroppedLines() const { return m_dropped; }
    void SetChangeListener(std::function<void()> listener) { m_onChange = std::move(listener); }

private:
    struct Line {
        std::string text;
        int fileNumber;
        bool written;
    };

    void Complete(Line& line, std::string_view status);
    void NotifyChange() const;

    std::function<Shown()> m_shown;
    std::function<void()> m_onChange;
    File m_file;
    bool m_writeFailed = false;
    std::deque<Line> m_lines;
    std::size_t m_dropped = 0;
    std::map<AlarmCode, int> m_warnings;
};
