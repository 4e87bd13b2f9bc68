#pragma once

#include "geometry/velocity/function_table.h"
#include "widgets/zov_dialog.h"

// The top-mute function as a table of ten channels and times, with the moveout's taper and stretch mute, and its files
// (.tfn). OK gives the rows, the taper and the stretch mute back.
class CTopMuteFunctionDlg : public CZovDialog {
public:
    CTopMuteFunctionDlg(TopMuteFunction& function, int& taperMs, int& stretchMutePercent, QWidget* parent = nullptr);

    void Open();
    void Save();
    void SaveAs();

private:
    bool WriteTo(const std::string& storedPath);

    TopMuteFunction& m_function;
    FunctionTable<TopMutePoint, std::int32_t> m_rows;
    std::string m_fileName; // a stored path
};
