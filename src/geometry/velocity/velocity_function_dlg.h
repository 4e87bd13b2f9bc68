#pragma once

#include "geometry/velocity/function_table.h"
#include "widgets/zov_dialog.h"

// The velocity function as a table of ten times and velocities, with its import from and export to a .vfn file. OK
// gives the rows, in the order entered, back to the function.
class CVelocityFunctionDlg : public CZovDialog {
public:
    CVelocityFunctionDlg(VelocityFunction& function, QWidget* parent = nullptr);

    void Import();
    void Export();

private:
    VelocityFunction& m_function;
    FunctionTable<VelocityPoint, float> m_rows;
    std::string m_fileName; // a stored path
};
