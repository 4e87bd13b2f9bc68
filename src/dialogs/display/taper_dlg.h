#pragma once

#include "widgets/zov_dialog.h"

class CParams;

// How many geophones on each side of the shot the taper preamp gain style keeps at low gain.
class CTaperDlg : public CZovDialog {
public:
    explicit CTaperDlg(CParams& params, QWidget* parent = nullptr);
};
