#pragma once

// The time and channel window of a view.

#include "tape/view/tape_view.h"
#include "widgets/zov_dialog.h"

class CDispSettings : public CZovDialog {
public:
    // OK writes the window.
    CDispSettings(ViewWindow& window, QWidget* parent = nullptr);
};
