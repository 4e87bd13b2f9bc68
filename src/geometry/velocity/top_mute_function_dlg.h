#pragma once

#include "geometry/velocity/function_table.h"

// The top-mute function as a table of ten channels and times, with the moveout's taper and stretch mute, and its files
// (.tfn). OK gives the rows, the taper and the stretch mute back.
class CTopMuteFunctionDlg : public CFunctionTableDlg<TopMutePoint, std::int32_t> {
public:
    CTopMuteFunctionDlg(TopMuteFunction& function, int& taperMs, int& stretchMutePercent, QWidget* parent = nullptr);

    void Open() { OpenFile(); }
    void Save() { SaveFile(false); }
    void SaveAs() { SaveFile(true); }
};
