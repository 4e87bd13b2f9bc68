#pragma once

// Small dialogs that set one or two values each. OK stores into what they are given.

#include "model/params/groups/geometry_params.h"
#include "widgets/zov_dialog.h"

class CParams;

class CSurveyModeDlg : public CZovDialog {
public:
    explicit CSurveyModeDlg(SurveyMode& mode, QWidget* parent = nullptr);
};

// OK sets the computer's clock. The dialog stays open when the system refuses.
class CSetDateTimeUnitsDlg : public CZovDialog {
public:
    explicit CSetDateTimeUnitsDlg(QWidget* parent = nullptr);
};

// A crosswell survey counts fans instead of lines.
class CNewLineNumDlg : public CZovDialog {
public:
    CNewLineNumDlg(int& lineNumber, int& startingFileNumber, bool fan, QWidget* parent = nullptr);
};

class CNoiseMonitorOptionsDlg : public CZovDialog {
public:
    explicit CNoiseMonitorOptionsDlg(CParams& params, QWidget* parent = nullptr);
};

// What start-up is to do when it finds no line.
class CNoBrenloFound : public CZovDialog {
public:
    enum class Outcome { Exit = Rejected, Retry = Accepted, RunWithoutSeismographs };

    explicit CNoBrenloFound(QWidget* parent = nullptr);

    Outcome Ask();
};
