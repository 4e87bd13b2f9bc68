#pragma once

#include "widgets/zov_dialog.h"

class CInitInfo;
class CParams;

// The two filters that the boards apply while recording, out of those that exist for the sample rate.
class CAcqFilterDlg : public CZovDialog {
public:
    CAcqFilterDlg(CParams& params, const CInitInfo& system, QWidget* parent = nullptr);
};
