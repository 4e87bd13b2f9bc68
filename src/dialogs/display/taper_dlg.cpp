#include "dialogs/display/taper_dlg.h"

#include "model/params/params.h"

CTaperDlg::CTaperDlg(CParams& params, QWidget* parent) : CZovDialog("Taper Gain Parameters", parent)
{
    Body().Number("radius", "Gain Radius", &params.m_iGainRadiusInGeophone).Unit("Geophone(s)").Range(1, 10000);
}
