#include "dialogs/display/shot_display_filter_dlg.h"

#include "model/params/params.h"

#include <limits>

CShotDisplayFilterSimple::CShotDisplayFilterSimple(DisplayDialogHost& host)
    : CWindowSettingsDlg("Shot Display Filter Parameters", host, WindowKind::Shot)
{
    CParams& p = host.params;
    const bool marine = p.m_SurveyType == SurveyType::Marine;
    if (marine)
        p.m_ShotFilterRolloffNdx = 0;

    Form& form = Body();
    auto& on = form.Check("filterOn", "Enable Frequency Filter", &p.m_bShotDisplayFilter);
    constexpr double kMost = std::numeric_limits<int>::max();
    const auto enabled = [&on] { return on.Value(); };
    form.Number("highCut", "High Cut", &p.m_iShotHighCut).Unit("Hz").Range(0, kMost).EnabledWhen(enabled);
    form.Number("lowCut", "Low Cut", &p.m_iShotLowCut).Unit("Hz").Range(0, kMost).EnabledWhen(enabled);
    form.Number("notch", "Notch", &p.m_iShotNotch).Unit("Hz").Range(0, kMost).EnabledWhen(enabled);
    form.Group("Roll-Off", "rollOff")
        .Row()
        .Radios("rolloff", &p.m_ShotFilterRolloffNdx, {"24dB", "48dB"})
        .EnabledWhen(enabled);
    if (marine)
        HideControl("rollOff");

    AddWindowApplyButton();
}

void CShotDisplayFilterSimple::OnOK()
{
    if (!Apply())
        return;
    done(Accepted);
    // A filter that cuts nothing is no filter.
    CParams& p = m_host.params;
    if (p.m_iShotHighCut == 0 && p.m_iShotLowCut == 0 && p.m_iShotNotch == 0)
        p.m_bShotDisplayFilter = false;
    UpdateWindow();
}
