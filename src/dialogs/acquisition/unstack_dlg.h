#pragma once

#include "widgets/zov_dialog.h"

// OK undoes the last stack. Left alone for the delay, the dialog keeps the stack.
class CUnstackDlg : public CZovDialog {
public:
    explicit CUnstackDlg(int delaySeconds, QWidget* parent = nullptr);
};
