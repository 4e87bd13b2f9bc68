#include "widgets/controls/status_controls.h"

#include "platform/qt_text.h"
#include "widgets/drawing/fonts.h"

#include <QScrollBar>

CWarningTxt::CWarningTxt(const std::string& text, QWidget* parent) : QLabel(ToQString(text), parent)
{
    QPalette colors = palette();
    colors.setColor(QPalette::Window, Qt::red);
    colors.setColor(QPalette::WindowText, Qt::black);
    setPalette(colors);
    setAutoFillBackground(true);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setMargin(12);
}

CStatusEdit::CStatusEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setTextInteractionFlags(Qt::NoTextInteraction);
    setContextMenuPolicy(Qt::NoContextMenu);
    setLineWrapMode(NoWrap);
    setFont(FixedFont());
    SetAlarm(false);
}

void CStatusEdit::SetText(const std::string& text)
{
    const QPoint scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
    setPlainText(ToQString(text));
    horizontalScrollBar()->setValue(scrolled.x());
    verticalScrollBar()->setValue(scrolled.y());
}

void CStatusEdit::SetAlarm(bool alarm)
{
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::black);
    colors.setColor(QPalette::Text, alarm ? Qt::red : Qt::white);
    setPalette(colors);
}
