#include "dialogs/acquisition/resolution_dlg.h"

CResolutionDlg::CResolutionDlg(int& resolution, QWidget* parent) : CZovDialog("Resolution", parent)
{
    Body().Combo("resolution", "Select resolution (1 is lowest, 5 is highest)", &resolution,
                 {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}});
}
