#include "survey/log/log_view.h"

#include "platform/qt_text.h"
#include "survey/log/survey_log.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

constexpr int kMargin = 10;
constexpr int kColumnStep = 8;

} // namespace

LogView::LogView(const SurveyLog& log, QWidget* parent)
    : QWidget(parent), m_log(log), m_columns(new QScrollBar(Qt::Horizontal, this))
{
    setObjectName("logView");
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    setFont(font);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    m_columns->setObjectName("logColumns");
    m_columns->setFocusPolicy(Qt::NoFocus);
    m_columns->setSingleStep(1);
    m_columns->hide();
    connect(m_columns, &QScrollBar::valueChanged, this, [this] { update(); });
}

void LogView::LogChanged()
{
    UpdateColumnBar();
    update();
}

int LogView::FirstColumn() const
{
    return m_columns->isVisible() ? m_columns->value() : 0;
}

std::string_view LogView::ShownText(std::size_t line) const
{
    const std::string& text = m_log.LineText(line);
    return std::string_view(text).substr(0, std::min(text.find('\n'), static_cast<std::size_t>(kMaxShownCharacters)));
}

void LogView::UpdateColumnBar()
{
    const QFontMetrics metrics = fontMetrics();
    const int charWidth = std::max(1, metrics.horizontalAdvance(QLatin1Char('M')));
    const int fitting = std::max(1, (width() - 2 * kMargin) / charWidth);
    // The page is measured as if the bar were hidden, so that showing it cannot change which lines decide.
    const int lineHeight = std::max(1, metrics.lineSpacing());
    const std::size_t page = static_cast<std::size_t>(std::max(1, height() / lineHeight));
    const std::size_t first = TopLine();
    const std::size_t end = std::min(m_log.LineCount(), first + page);
    int widest = 0;
    for (std::size_t line = first; line < end; ++line)
        widest = std::max(widest, static_cast<int>(ShownText(line).size()));
    const bool needed = widest > fitting;
    m_columns->setRange(0, needed ? widest - fitting : 0);
    m_columns->setPageStep(fitting);
    m_columns->setVisible(needed);
}

void LogView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int barHeight = m_columns->sizeHint().height();
    m_columns->setGeometry(0, height() - barHeight, width(), barHeight);
    UpdateColumnBar();
}

int LogView::LinesPerPage() const
{
    const int shown = height() - (m_columns->isVisible() ? m_columns->height() : 0);
    return std::max(1, shown / std::max(1, fontMetrics().lineSpacing()));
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
    UpdateColumnBar();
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
    const auto column = static_cast<std::size_t>(FirstColumn());
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view text = ShownText(first + i);
        painter.drawText(kMargin, static_cast<int>(i) * lineHeight + metrics.ascent(),
                         ToQString(text.substr(std::min(column, text.size()))));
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
    case Qt::Key_Left: m_columns->setValue(m_columns->value() - kColumnStep); break;
    case Qt::Key_Right: m_columns->setValue(m_columns->value() + kColumnStep); break;
    default: QWidget::keyPressEvent(event); return;
    }
}

void LogView::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_onRightClick)
        m_onRightClick();
    event->accept();
}
