#pragma once

// Which record the threshold graph may draw its bars from, and the caption that says why when none.

#include "geometry/spread/spread_document.h"

#include <string>

struct ThresholdBars {
    std::string caption;
    const CSeisData* levels = nullptr; // grey bars of the traces' levels
    const CSeisData* mutes = nullptr;  // green bars of the muted samples
};

// A record that was shot with another spread than the survey's present one cannot be drawn against it. `graphShown`
// and `graphHeight` are the filter's.
ThresholdBars FindThresholdBars(const CParams& params, const SpreadRecord& record, bool graphShown, int graphHeight);
