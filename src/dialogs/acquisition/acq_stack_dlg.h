#pragma once

#include "widgets/zov_dialog.h"

class CParams;

// How successive shots are stacked.
class CAcqStackDlg : public CZovDialog {
public:
    explicit CAcqStackDlg(CParams& params, QWidget* parent = nullptr);

    // After OK: channels are frozen, and the operator has agreed to lose them to Replace mode.
    bool MayDestroyFrozenChannels() const { return m_destroyFrozenChannels; }

private:
    bool m_destroyFrozenChannels = false;
};
