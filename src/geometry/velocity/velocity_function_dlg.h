#pragma once

#include "model/record/velocity_function.h"
#include "widgets/zov_dialog.h"

#include <array>

// The velocity function as a table of ten times and velocities, with its import from and export to a .vfn file. OK
// gives the rows, in the order entered, back to the function.
class CVelocityFunctionDlg : public CZovDialog {
public:
    CVelocityFunctionDlg(VelocityFunction& function, QWidget* parent = nullptr);

    void Import();
    void Export();

private:
    void ShowRows(const VelocityFunction& rows);
    // The rows as they stand on the screen; nothing after a refusal.
    std::optional<VelocityFunction> RowsOnScreen();

    VelocityFunction& m_function;
    std::array<NumberField<float>*, kVelocityPoints> m_times{};
    std::array<NumberField<float>*, kVelocityPoints> m_velocities{};
    std::string m_fileName; // a stored path
};
