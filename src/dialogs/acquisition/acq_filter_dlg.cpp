#include "dialogs/acquisition/acq_filter_dlg.h"

#include "core/operator/messages.h"
#include "model/config/init_info.h"
#include "model/params/params.h"

CAcqFilterDlg::CAcqFilterDlg(CParams& params, const CInitInfo& system, QWidget* parent)
    : CZovDialog("Acquisition Filter Parameters", parent)
{
    const int rate = params.m_nSRateNdx;
    std::vector<Choice> filters;
    for (int i = 0; i < system.GetNumFilters(); ++i)
        if (system.IsFilterValidForSampleRate(rate, i))
            filters.emplace_back(system.GetFilterDisplayName(i), i);

    Form& form = Body();
    auto& first = form.Combo("filter1", "Acquisition Filter 1", params.m_nFilt1Ndx, filters);
    auto& second = form.Combo("filter2", "Acquisition Filter 2", params.m_nFilt2Ndx, filters);

    OnCheck([&, rate] {
        return system.IsFilterValidForSampleRate(rate, first.Value()) ||
               first.Refuse("First selected filter is invalid for selected sample rate");
    });
    OnCheck([&, rate] {
        return system.IsFilterValidForSampleRate(rate, second.Value()) ||
               second.Refuse("Second selected filter is invalid for selected sample rate");
    });
    OnStore([&] {
        if (params.m_PilotChanl > 0 && (first.Value() != 0 || second.Value() != 0))
            PostMessageBox("Warning: turn on acquisition filter(s) with a pilot channel enabled");
        params.SetFilter1Index(first.Value(), system);
        params.SetFilter2Index(second.Value(), system);
    });
}
