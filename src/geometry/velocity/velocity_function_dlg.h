#pragma once

#include "geometry/velocity/function_table.h"

// The velocity function as a table of ten times and velocities, with its import from and export to a .vfn file. OK
// gives the rows, in the order entered, back to the function.
class CVelocityFunctionDlg : public CFunctionTableDlg<VelocityPoint, float> {
public:
    CVelocityFunctionDlg(VelocityFunction& function, QWidget* parent = nullptr);

    void Import() { OpenFile(); }
    void Export() { SaveFile(true); }
};
