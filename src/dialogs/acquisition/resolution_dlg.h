#pragma once

#include "widgets/zov_dialog.h"

// The resolution of a tomography run, from 1 to 5.
class CResolutionDlg : public CZovDialog {
public:
    explicit CResolutionDlg(int& resolution, QWidget* parent = nullptr);
};
