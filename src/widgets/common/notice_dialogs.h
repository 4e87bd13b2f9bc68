#pragma once

#include "widgets/zov_dialog.h"

// The alarm warning, with the choice to switch off each way in which this alarm is given.
class CWarningDlg : public CZovDialog {
public:
    struct Warnings {
        bool visual = false;
        bool sound = false;
        bool alarmBox = false;
    };

    // `offered` says which check boxes are shown.
    CWarningDlg(const std::string& message, const std::string& time, Warnings offered, QWidget* parent = nullptr);

    // What the operator has switched off with OK.
    Warnings Disabled() const { return m_disabled; }

private:
    Warnings m_disabled;
};

// The lines of a text file of error messages.
class CErrorDlg : public CZovDialog {
public:
    explicit CErrorDlg(const std::string& storedPath, QWidget* parent = nullptr);
};

// Shown when the previous run did not end normally. `DoModal` is true for YES: start a new survey.
class CCrashDlg : public CZovDialog {
public:
    explicit CCrashDlg(QWidget* parent = nullptr);

    // Holds for either answer.
    bool DisableTapeDrivers() const { return m_disableTapeDrivers->Value(); }

private:
    CheckField* m_disableTapeDrivers;
};
