#pragma once

#include "widgets/zov_dialog.h"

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
// descends. Live positions are in hundredths; invalid channels keep theirs and are stepped over.
void RecomputeGeophonePositions(CParams& params, int channels, float interval);
void RecomputeGeophonePositions(CSeisData& record, float interval);
