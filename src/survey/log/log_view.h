#pragma once

#include <QWidget>
#include <functional>

class QScrollBar;
class SurveyLog;

// The log window: the newest lines of the survey log at the bottom, in a fixed-pitch font. It follows the newest line
// until the operator scrolls up, and follows again once the last page is reached. A line wider than the window is
// reached with the scroll bar that then appears at the bottom, or with the left and right arrows.
class LogView : public QWidget {
public:
    static constexpr int kMaxShownCharacters = 256;

    explicit LogView(const SurveyLog& log, QWidget* parent = nullptr);

    void LogChanged();
    // What a right-click in the window does: the log's settings.
    void OnRightClick(std::function<void()> action) { m_onRightClick = std::move(action); }
    bool IsFollowing() const { return m_follow; }
    // The index, among the log's lines, of the first one shown.
    std::size_t TopLine() const;
    int LinesPerPage() const;
    // The first column shown, in characters.
    int FirstColumn() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::size_t LastPageTop() const;
    void ScrollTo(std::size_t top);
    // The bar's range follows the widest line of the page; it shows only when that line does not fit.
    void UpdateColumnBar();
    std::string_view ShownText(std::size_t line) const;

    const SurveyLog& m_log;
    std::size_t m_top = 0; // counted from the first line the log ever had, so that dropped lines do not move it
    bool m_follow = true;
    QScrollBar* m_columns;
    std::function<void()> m_onRightClick;
};
