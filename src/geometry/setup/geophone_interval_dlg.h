#pragma once

#include "widgets/zov_dialog.h"

class CInitInfo;
class CParams;
class CSeisData;

// The geophone interval and its unit, of the next record or, when one is given, of a record read from a SEG-2 file.
class CGeophoneIntervalDlg : public CZovDialog {
public:
    CGeophoneIntervalDlg(CParams& params, const CInitInfo& system, CSeisData* fileRecord, QWidget* parent = nullptr);
};
