#pragma once

#include "widgets/zov_dialog.h"

// Shows a description of keys, in a fixed pitch.
class CHotKeyDlg : public CZovDialog {
public:
    explicit CHotKeyDlg(const std::string& text, QWidget* parent = nullptr,
                        const std::string& caption = "Hot Key Description");
};
