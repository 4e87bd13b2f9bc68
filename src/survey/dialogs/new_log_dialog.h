#pragma once

#include "widgets/zov_dialog.h"

#include <string>

struct NewSurveyEntries {
    std::string name = "QV_Survey";
    int lineNumber = 0;
    int tapeLabel = 1;
    bool land = true;
};

struct NewLogOptions {
    bool checkFile = true; // that the log can be written, and may be replaced
    bool showSurveyType = true;
};

// Names a new survey. OK stores the entries, after the log file was made (or found) writable.
class CNewLogDialog : public CZovDialog {
public:
    CNewLogDialog(NewSurveyEntries& entries, NewLogOptions options, QWidget* parent = nullptr);
};
