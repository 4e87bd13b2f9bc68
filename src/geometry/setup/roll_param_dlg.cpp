#include "geometry/setup/roll_param_dlg.h"

#include "geometry/positions.h"
#include "model/params/groups/geometry_params.h"
#include "model/record/seis_data.h"
#include "widgets/message_dialog.h"

#include <limits>

CMiniRollParamDlg::CMiniRollParamDlg(GeometryParams& params, CSeisData* fileRecord, QWidget* parent)
    : CZovDialog(fileRecord ? GeometryCaption("geometry information", fileRecord) : "Roll Parameters", parent)
{
    Form& form = Body();
    auto& shot = form.Number("shotIncrement", "SHOT", &params.m_fShotIncrement)
                     .Range(0, std::numeric_limits<float>::max())
                     .Unit("Geophone Interval(s)");
    if (fileRecord)
        return;
    auto& spread = form.Number("spreadIncrement", "ACTIVE SPREAD", &params.m_iChannelRollIncrement)
                       .Range(0, 10000)
                       .Unit("Geophone(s)");
    form.Group("Auto Roll (Auto Save only)")
        .Radios("autoRoll", &params.m_iChannelAutoRollOnAutoSave,
                {{"Disable Auto Roll", AutoRoll::Off},
                 {"Enable Auto Roll Up/Right", AutoRoll::RightOrUp},
                 {"Enable Auto Roll Down/Left", AutoRoll::LeftOrDown}});
    form.Check("rollWacker", "Roll Wacker", &params.m_bRollWacker);

    OnCheck([&] {
        return shot.Value() == static_cast<float>(spread.Value()) ||
               Confirm(this, "Warning: active spread is not equal to shot increment, continue?");
    });
}
