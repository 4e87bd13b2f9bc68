#pragma once

#include <QWidget>

class SurveyLog;

// The log window: the newest lines of the survey log at the bottom, in a fixed-pitch font. It follows the newest line
// until the operator scrolls up, and follows again once the last page is reached.
class LogView : public QWidget {
public:
    static constexpr int kMaxShownCharacters = 256;

    explicit LogView(const SurveyLog& log, QWidget* parent = nullptr);

    void LogChanged() { update(); }
    bool IsFollowing() const { return m_follow; }
    // The index, among the log's lines, of the first one shown.
    std::size_t TopLine() const;
    int LinesPerPage() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::size_t LastPageTop() const;
    void ScrollTo(std::size_t top);

    const SurveyLog& m_log;
    std::size_t m_top = 0; // counted from the first line the log ever had, so that dropped lines do not move it
    bool m_follow = true;
};
