#pragma once

#include <QLabel>
#include <QPlainTextEdit>

// A text in black on red.
class CWarningTxt : public QLabel {
public:
    explicit CWarningTxt(const std::string& text = {}, QWidget* parent = nullptr);
};

// A status text in white on black, or in red while there is an alarm. It scrolls, but cannot be edited or selected.
class CStatusEdit : public QPlainTextEdit {
public:
    explicit CStatusEdit(QWidget* parent = nullptr);

    // Keeps the scroll position, since a status is rewritten while the operator reads it.
    void SetText(const std::string& text);
    void SetAlarm(bool alarm);
};
