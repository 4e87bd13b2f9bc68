#pragma once

#include "widgets/zov_dialog.h"

class CParams;

// Low or high gain for each hydrophone and aux channel. Stores m_iGainNdx; call ComputeChannelGains afterwards.
class CMarineIndividualGainDlg : public CZovDialog {
public:
    CMarineIndividualGainDlg(CParams& params, int channels, QWidget* parent = nullptr);
};
