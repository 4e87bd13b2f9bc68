#pragma once

#include "widgets/zov_dialog.h"

struct CSpike;

// The spike filter of the QC correlation. The copy button brings in `displaySpike`.
class CMultiSpikeChannelDlg : public CZovDialog {
public:
    CMultiSpikeChannelDlg(CSpike& spike, const CSpike& displaySpike, QWidget* parent = nullptr);
};
