#pragma once

#include "widgets/zov_dialog.h"

class CSeisData;
struct GeometryParams;

// The roll increments and the automatic roll or, when a record read from a file is given, its shot increment alone.
class CMiniRollParamDlg : public CZovDialog {
public:
    CMiniRollParamDlg(GeometryParams& params, CSeisData* fileRecord, QWidget* parent = nullptr);
};
