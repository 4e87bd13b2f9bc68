#include "dialogs/acquisition/preamp_gain_dlg.h"

#include "model/params/params.h"

CPJPreampGainDlg::CPJPreampGainDlg(CParams& params, const CInitInfo& system, QWidget* parent)
    : CZovDialog("Preamp Gains", parent)
{
    // The roll style is no longer offered: a survey that has it opens on all low gain.
    GainStyle style = params.GetGainStyle();
    if (style == GainStyle::Roll)
        style = GainStyle::AllLow;
    Form& form = Body();
    auto& choice = form.Radios("gainStyle", style,
                               {{"All Low Gain", GainStyle::AllLow},
                                {"All High Gain", GainStyle::AllHigh},
                                {"Individual", GainStyle::Individual},
                                {"Taper", GainStyle::Taper}});
    form.Label("note", "This setting only affects all DATA channels.  Use 'Specify Channels' from menu to set preamp "
                       "gains for AUX channels.")
        .Wrapped(50);
    OnStore([&] { params.SetGainStyle(choice.Value(), system); });
}
