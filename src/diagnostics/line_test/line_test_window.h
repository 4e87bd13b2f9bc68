#pragma once

#include "diagnostics/line_test/line_match.h"
#include "display/framework/display_window.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The line test's window: each test record that the acquisition routes here is judged (LineMatch) and drawn as four
// rows of bars per channel, MATCH and NOISE over their deviations. The window holds the record it shows by the
// notice's hold alone, so the previous record goes back to the pool as the next one comes. A record that cannot be
// judged is still answered, so the test loop that waits for it goes on.
class LineTestWindow : public DisplayWindow {
public:
    // `channels` is the system's channel count; `processed` runs on the window's thread after every record.
    LineTestWindow(DisplayView& view, int channels, std::function<void()> processed = {});
    ~LineTestWindow() override;

    // Any thread; for the report and for tests.
    struct Shown {
        std::vector<LineMatch::Result> results;
        bool allOpen = false;
        bool hasRecord = false;
        int cursor = 0; // index into the results
        std::string status;
    };
    Shown Current() const;

    // The survey-log lines of the line test report, for the record on show; none without one.
    std::vector<std::string> ReportLines() const;

protected:
    int OnNewRecord(WindowMsg::NewRecord& message) override;
    int OnCommand(DisplayCommand& command) override;
    bool Paint(QPainter& painter, const QRect& rect) override;

private:
    void MoveCursor(int steps);
    std::string StatusText() const;

    LineMatch m_match;
    std::function<void()> m_processed;
    RecordHold m_record;

    mutable std::mutex m_publicLock; // what Current() reads; the window's thread alone writes it
    bool m_hasRecord = false;
    int m_cursor = 0;
};
