#pragma once

// What the spread display leaves for the frame's channel commands: the channel, the unit or the selection that the
// operator right-clicked. The display owns it; the GUI thread alone writes and reads it.

#include "model/limits.h"

#include <array>

struct SpreadContext {
    std::array<bool, kMaxChannels> selected{};
    bool anySelected = false;
    int channel = 0; // index of the channel under the last channel menu
    int line = 0;    // line and unit of the last unit menu, from 0
    int unit = 0;

    void ClearSelection()
    {
        selected.fill(false);
        anySelected = false;
    }
    void UpdateAnySelected();
};
