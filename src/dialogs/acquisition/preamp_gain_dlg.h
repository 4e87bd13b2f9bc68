#pragma once

#include "widgets/zov_dialog.h"

class CInitInfo;
class CParams;

// The gain style of the data channels.
class CPJPreampGainDlg : public CZovDialog {
public:
    CPJPreampGainDlg(CParams& params, const CInitInfo& system, QWidget* parent = nullptr);
};
