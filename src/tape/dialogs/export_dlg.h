#pragma once

// The options of a text export, and the question about the files it would replace.

#include "tape/export/text_export.h"
#include "widgets/zov_dialog.h"

class CExportDlg : public CZovDialog {
public:
    // `written` tells which files the options would write, for the question before any is replaced.
    CExportDlg(ExportOptions& options, std::function<std::vector<std::string>(const ExportOptions&)> written,
               QWidget* parent = nullptr);
};
