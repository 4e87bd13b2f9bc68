#pragma once

#include "widgets/zov_dialog.h"

#include <optional>
#include <vector>

class CInitInfo;
class CParams;
class CSeisData;

// The geophone interval and its unit, of the next record or, when one is given, of a record read from a SEG-2 file.
// OK may also lay the phones out again at the new interval.
class CGeophoneIntervalDlg : public CZovDialog {
public:
    CGeophoneIntervalDlg(CParams& params, const CInitInfo& system, CSeisData* fileRecord, QWidget* parent = nullptr);
};

// Each phone one interval from the previous one, from the first phone on, or from the last one back when the spread
// descends. Live positions are in hundredths; invalid channels keep theirs and are stepped over. False, with nothing
// changed, when a position would leave the range that can be stored.
bool RecomputeGeophonePositions(CParams& params, int channels, float interval);
bool RecomputeGeophonePositions(CSeisData& record, float interval);
// The positions that these would give; nothing when one would not fit.
std::optional<std::vector<int>> LayOutGeophones(const CParams& params, int channels, float interval);
std::optional<std::vector<float>> LayOutGeophones(const CSeisData& record, float interval);
