#pragma once

#include "widgets/zov_dialog.h"

struct GeometryParams;

// The receiver strings and the source of a crosswell survey. Unless `editable`, the share-out of channels is fixed.
class CCrosswellDlg : public CZovDialog {
public:
    CCrosswellDlg(GeometryParams& params, int channels, bool editable, QWidget* parent = nullptr);
};
