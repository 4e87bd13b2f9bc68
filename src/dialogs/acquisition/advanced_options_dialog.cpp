#include "dialogs/acquisition/advanced_options_dialog.h"

#include "model/params/params.h"

CAdvancedOptionsDialog::CAdvancedOptionsDialog(AcquisitionParams& params, QWidget* parent)
    : CZovDialog("Advanced Options", parent)
{
    Form& form = Body();
    form.Check("adcHighPass", "Enable ADC High Pass Filter (Default: enabled).", &params.m_bUseADC_HPFilter);
    form.Check("subsampleTiming", "Enable Subsample Trigger Synchronization (Default: enabled).",
               &params.m_bSubSampleTiming);
    form.Check("continuous", "Enable Continuous Acquisition (Default: disabled).", &params.m_bContinuousAcquisition);
}
