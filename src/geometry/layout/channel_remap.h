#pragma once

#include "widgets/zov_dialog.h"

class CInitInfo;

// The order of the channels in a record. It closes only through OK, with a mapping that applies; DoModal is true when
// the mapping changed.
class CChannelRemap : public CZovDialog {
public:
    explicit CChannelRemap(CInitInfo& system, QWidget* parent = nullptr);

private:
    struct LineFields {
        CheckField* reverseUnits;
        CheckField* reverseChannels;
    };

    bool IsChanged() const;
    void OnOK() override;
    void OnCancel() override {}

    CInitInfo& m_system;
    CheckField* m_enable;
    CheckField* m_manual;
    TextField* m_order;
    std::vector<LineFields> m_lines;
};
