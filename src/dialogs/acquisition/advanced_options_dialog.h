#pragma once

#include "widgets/zov_dialog.h"

struct AcquisitionParams;

class CAdvancedOptionsDialog : public CZovDialog {
public:
    explicit CAdvancedOptionsDialog(AcquisitionParams& params, QWidget* parent = nullptr);
};
