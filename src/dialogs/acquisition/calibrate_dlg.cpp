#include "dialogs/acquisition/calibrate_dlg.h"

#include "model/params/params.h"

#include <limits>

CCalibrateDlg::CCalibrateDlg(AcquisitionParams& params, QWidget* parent) : CZovDialog("Calibration setup", parent)
{
    Form& form = Body();
    auto& mode =
        form.Radios("mode", &params.m_iCalibrationMode, {{"Calibrate Every Shot", CalibrationMode::EveryShot}});
    Form& every = form.Row();
    every.Radio(mode, {"Calibrate Every", CalibrationMode::EveryNthSave});
    every.Number("saves", "", &params.m_uiCalibrateEveryNSave)
        .Range(0, std::numeric_limits<int>::max())
        .Unit("Shot Saved");
    mode.Set(params.m_iCalibrationMode);
}
