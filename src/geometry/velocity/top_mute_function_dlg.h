#pragma once

#include "model/record/velocity_function.h"
#include "widgets/zov_dialog.h"

#include <array>

// The top-mute function as a table of ten channels and times, with the moveout's taper and stretch mute, and its files
// (.tfn). OK gives the rows, the taper and the stretch mute back.
class CTopMuteFunctionDlg : public CZovDialog {
public:
    CTopMuteFunctionDlg(TopMuteFunction& function, int& taperMs, int& stretchMutePercent, QWidget* parent = nullptr);

    void Open();
    void Save();
    void SaveAs();

private:
    void ShowRows(const TopMuteFunction& rows);
    std::optional<TopMuteFunction> RowsOnScreen();
    bool WriteTo(const std::string& storedPath, const TopMuteFunction& rows);

    TopMuteFunction& m_function;
    std::array<NumberField<int>*, kVelocityPoints> m_channels{};
    std::array<NumberField<int>*, kVelocityPoints> m_times{};
    std::string m_fileName; // a stored path
};
