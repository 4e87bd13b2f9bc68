#pragma once

#include "widgets/zov_dialog.h"

struct AcquisitionParams;

// When the boards calibrate.
class CCalibrateDlg : public CZovDialog {
public:
    explicit CCalibrateDlg(AcquisitionParams& params, QWidget* parent = nullptr);
};
