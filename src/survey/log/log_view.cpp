#include "survey/log/log_view.h"

#include "platform/qt_text.h"
#include "survey/log/survey_log.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>

LogView::LogView(const SurveyLog& log, QWidget* parent) : QWidget(parent), m_log(log)
{
    setObjectName("logView");
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    setFont(font);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

int LogView::LinesPerPage() const
{
    return std::max(1, height() / std::max(1, fontMetrics().lineSpacing()));
}

std::size_t LogView::LastPageTop() const
{
    const std::size_t count = m_log.LineCount();
    const std::size_t page = static_cast<std::size_t>(LinesPerPage());
    return m_log.DroppedLines() + (count > page ? count - page : 0);
}

std::size_t LogView::TopLine() const
{
    const std::size_t top = m_follow ? LastPageTop() : std::max(m_top, m_log.DroppedLines());
    return top - m_log.DroppedLines();
}

void LogView::ScrollTo(std::size_t top)
{
    const std::size_t oldest = m_log.DroppedLines();
    const std::size_t last = LastPageTop();
    m_top = std::clamp(top, oldest, last);
    m_follow = m_top == last;
    update();
}

void LogView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const int lineHeight = metrics.lineSpacing();
    const std::size_t first = TopLine();
    const std::size_t count = std::min<std::size_t>(m_log.LineCount() - std::min(first, m_log.LineCount()),
                                                    static_cast<std::size_t>(LinesPerPage()));
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& text = m_log.LineText(first + i);
        const std::size_t end = std::min(text.find('\n'), static_cast<std::size_t>(kMaxShownCharacters));
        painter.drawText(10, static_cast<int>(i) * lineHeight + metrics.ascent(),
                         ToQString(std::string_view(text).substr(0, end)));
    }
}

void LogView::keyPressEvent(QKeyEvent* event)
{
    const std::size_t top = m_log.DroppedLines() + TopLine();
    const std::size_t page = static_cast<std::size_t>(LinesPerPage());
    const auto back = [top](std::size_t lines) { return top > lines ? top - lines : 0; };
    switch (event->key()) {
    case Qt::Key_PageUp: ScrollTo(back(page)); break;
    case Qt::Key_PageDown: ScrollTo(top + page); break;
    case Qt::Key_Home: ScrollTo(0); break;
    case Qt::Key_End: ScrollTo(LastPageTop()); break;
    case Qt::Key_Up: ScrollTo(back(1)); break;
    case Qt::Key_Down: ScrollTo(top + 1); break;
    default: QWidget::keyPressEvent(event); return;
    }
}
